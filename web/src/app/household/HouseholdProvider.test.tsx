import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TEST_PASSWORD } from '../../../../service/test/support/helpers';
import { authPost, clearToken, jsonRequest, ReadOnlyError } from '../../api';
import { readOnlyRefusal } from '../../api/readOnly';
import { startLocalService } from '../../test/localService';
import { ReadOnlyArea } from '../ReadOnlyArea';
import { Button } from '../ui/Button';
import { HouseholdProvider, useHousehold, useViewOnly } from '.';

// How many household loads still fail with 500 before the service answers normally again.
let failingLoads = 0;

const service = startLocalService((app) => {
  app.addHook('onRequest', async (request, reply) => {
    if (request.method === 'GET' && request.url === '/api/household' && failingLoads > 0) {
      failingLoads--;
      await reply.code(500).send({ message: 'The household could not be read.' });
    }
  });
});

async function signIn(email: string) {
  await authPost('sign-in/email', { email, password: TEST_PASSWORD });
}

/** A screen inside the signed-in frame: what the context holds, and a read-only area. */
function Probe() {
  const { data, error, noMembership, loading, readOnly, reload } = useHousehold();
  const viewOnly = useViewOnly();
  return (
    <>
      <output data-testid="state">
        {JSON.stringify({ name: data?.name, role: data?.viewerRole, error, noMembership, loading })}
      </output>
      <output data-testid="view-only">{String(viewOnly)}</output>
      <button
        type="button"
        onClick={() => {
          void reload();
        }}
      >
        Reload
      </button>
      <ReadOnlyArea active={readOnly}>
        <Button kind="primary">Add budget</Button>
        <Button kind="danger" disabled>
          Delete budget
        </Button>
      </ReadOnlyArea>
    </>
  );
}

const state = () =>
  JSON.parse(screen.getByTestId('state').textContent) as {
    name?: string;
    role?: string;
    error: string | null;
    noMembership: boolean;
    loading: boolean;
  };

async function settled() {
  await vi.waitFor(() => {
    expect(state().loading).toBe(false);
  });
}

const writeRefused = () => readOnlyRefusal('/api/budgets', 'POST') instanceof ReadOnlyError;

beforeEach(async () => {
  failingLoads = 0;
  await clearToken();
});
afterEach(() => {
  const setRole = service.app.db.prepare(
    'UPDATE household_members SET role = ? WHERE user_id = (SELECT id FROM users WHERE email = ?)',
  );
  setRole.run('VIEWER', 'viewer@fenmor.local');
  setRole.run('MEMBER', 'member@fenmor.local');
});

describe('household context', () => {
  it.each([
    [
      'demo@fenmor.local',
      { name: 'The Demo Household', role: 'OWNER', error: null, noMembership: false },
      false,
    ],
    [
      'viewer@fenmor.local',
      { name: 'The Demo Household', role: 'VIEWER', error: null, noMembership: false },
      true,
    ],
    [
      'nohousehold@fenmor.local',
      { error: 'You are not a member of a household.', noMembership: true },
      false,
    ],
    // Whether the account may write is unknown: writes stay held back.
    [null, { error: 'Not signed in', noMembership: false }, true],
  ])('%s: %j, writes refused: %s', async (email, expected, refused) => {
    if (email) await signIn(email);
    render(
      <HouseholdProvider>
        <Probe />
      </HouseholdProvider>,
    );
    // Until the first answer nobody knows the role.
    expect(state().loading).toBe(true);
    expect(writeRefused()).toBe(true);
    expect(screen.getByRole('button', { name: 'Add budget' })).toBeDisabled();
    await settled();
    expect(state()).toEqual({ ...expected, loading: false });
    expect(writeRefused()).toBe(refused);
    expect(screen.getByRole('button', { name: 'Add budget' }).hasAttribute('disabled')).toBe(
      refused,
    );
  });

  it('lifts the read-only rule exactly when a reload finds the viewer made an editor', async () => {
    await signIn('viewer@fenmor.local');
    render(
      <HouseholdProvider>
        <Probe />
      </HouseholdProvider>,
    );
    await settled();
    expect(screen.getByRole('button', { name: 'Add budget' })).toBeDisabled();

    service.app.db
      .prepare(
        "UPDATE household_members SET role = 'MEMBER' WHERE user_id = (SELECT id FROM users WHERE email = ?)",
      )
      .run('viewer@fenmor.local');
    await userEvent.click(screen.getByRole('button', { name: 'Reload' }));
    await settled();

    expect(state().role).toBe('MEMBER');
    expect(writeRefused()).toBe(false);
    expect(screen.getByRole('button', { name: 'Add budget' })).toBeEnabled();
    expect(screen.getByRole('button', { name: 'Delete budget' })).toBeDisabled();
  });

  it('loads again when the service refuses a request, and the frame follows the new role', async () => {
    await signIn('member@fenmor.local');
    render(
      <HouseholdProvider>
        <Probe />
      </HouseholdProvider>,
    );
    await settled();
    expect(state().role).toBe('MEMBER');
    const loads = () => service.seen.filter((line) => line === 'GET /api/household').length;
    const before = loads();

    // Made view-only behind the page's back: its next write is refused by the service.
    service.app.db
      .prepare(
        "UPDATE household_members SET role = 'VIEWER' WHERE user_id = (SELECT id FROM users WHERE email = ?)",
      )
      .run('member@fenmor.local');
    const goal = { name: 'Boat', targetCents: 50_000, targetDate: null };
    await expect(jsonRequest('/api/plaid/savings/goals', 'POST', goal)).rejects.toMatchObject({
      status: 403,
    });
    await vi.waitFor(() => {
      expect(state().role).toBe('VIEWER');
    });
    expect(loads()).toBe(before + 1);
    expect(writeRefused()).toBe(true);
    expect(screen.getByRole('button', { name: 'Add budget' })).toBeDisabled();
  });

  it.each([
    [
      'the connection returns',
      'viewer@fenmor.local',
      () => {
        window.dispatchEvent(new Event('offline'));
        window.dispatchEvent(new Event('online'));
      },
      { role: 'VIEWER', viewOnly: 'true', refused: true },
    ],
    [
      'the window gains focus',
      'demo@fenmor.local',
      () => {
        window.dispatchEvent(new Event('focus'));
      },
      { role: 'OWNER', viewOnly: 'false', refused: false },
    ],
  ])(
    'after a failed load, holds writes back and loads again when %s (%s)',
    async (_when, email, comeBack, expected) => {
      await signIn(email);
      failingLoads = 1;
      render(
        <HouseholdProvider>
          <Probe />
        </HouseholdProvider>,
      );
      await settled();
      expect(state()).toMatchObject({
        error: 'The household could not be read.',
        noMembership: false,
      });
      expect(state().role).toBeUndefined();
      expect(screen.getByTestId('view-only')).toHaveTextContent('false');
      expect(writeRefused()).toBe(true);
      expect(readOnlyRefusal('/api/budgets', 'POST')?.message).toBe(
        "Your household hasn't loaded yet, so changes can't be saved. Try again in a moment.",
      );
      expect(screen.getByRole('button', { name: 'Add budget' })).toBeDisabled();

      comeBack();
      await vi.waitFor(() => {
        expect(state().role).toBe(expected.role);
      });
      expect(state()).toMatchObject({ error: null, loading: false });
      expect(screen.getByTestId('view-only')).toHaveTextContent(expected.viewOnly);
      expect(writeRefused()).toBe(expected.refused);
      expect(screen.getByRole('button', { name: 'Add budget' }).hasAttribute('disabled')).toBe(
        expected.refused,
      );
      // The button the screen disabled itself stays so either way.
      expect(screen.getByRole('button', { name: 'Delete budget' })).toBeDisabled();
    },
  );

  it('does not load a known household again on focus', async () => {
    await signIn('demo@fenmor.local');
    render(
      <HouseholdProvider>
        <Probe />
      </HouseholdProvider>,
    );
    await settled();
    const loads = () => service.seen.filter((line) => line === 'GET /api/household').length;
    const before = loads();
    window.dispatchEvent(new Event('focus'));
    window.dispatchEvent(new Event('offline'));
    window.dispatchEvent(new Event('online'));
    // The probe's answer clears the offline flag; only then could a reload have started.
    await vi.waitFor(() => {
      expect(service.seen.filter((line) => line === 'GET /api/health').length).toBeGreaterThan(0);
    });
    await settled();
    expect(loads()).toBe(before);
    expect(state().role).toBe('OWNER');
  });

  it('clears the read-only reason when the viewer leaves', async () => {
    await signIn('viewer@fenmor.local');
    const view = render(
      <HouseholdProvider>
        <Probe />
      </HouseholdProvider>,
    );
    await settled();
    expect(writeRefused()).toBe(true);
    view.unmount();
    expect(writeRefused()).toBe(false);
  });
});
