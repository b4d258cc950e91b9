import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TEST_PASSWORD } from '../../../../service/test/helpers';
import { authPost, clearToken, ReadOnlyError } from '../../api';
import { readOnlyRefusal } from '../../api/readOnly';
import { startLocalService } from '../../test/localService';
import { ReadOnlyArea } from '../ReadOnlyArea';
import { Button } from '../ui/Button';
import { HouseholdProvider, useHousehold, useViewOnly } from '.';

const service = startLocalService();

async function signIn(email: string) {
  await authPost('sign-in/email', { email, password: TEST_PASSWORD });
}

/** A screen inside the signed-in frame: what the context holds, and a read-only area. */
function Probe() {
  const { data, error, noMembership, loading, reload } = useHousehold();
  const viewOnly = useViewOnly();
  return (
    <>
      <output data-testid="state">
        {JSON.stringify({ name: data?.name, role: data?.viewerRole, error, noMembership, loading })}
      </output>
      <button
        type="button"
        onClick={() => {
          void reload();
        }}
      >
        Reload
      </button>
      <ReadOnlyArea active={viewOnly}>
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
  await clearToken();
});
afterEach(() => {
  service.app.db
    .prepare(
      "UPDATE household_members SET role = 'VIEWER' WHERE user_id = (SELECT id FROM users WHERE email = ?)",
    )
    .run('viewer@fenmor.local');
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
    [null, { error: 'Not signed in', noMembership: false }, false],
  ])('%s: %j, writes refused: %s', async (email, expected, refused) => {
    if (email) await signIn(email);
    render(
      <HouseholdProvider>
        <Probe />
      </HouseholdProvider>,
    );
    expect(state().loading).toBe(true);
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
