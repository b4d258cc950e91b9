import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter } from 'react-router';
import { beforeEach, describe, expect, it } from 'vitest';
import { TEST_PASSWORD } from '../../../service/test/support/helpers';
import { authPost, clearToken } from '../api';
import { SessionProvider } from '../auth';
import { HouseholdProvider } from '../app/household';
import { ToastProvider } from '../app/ui/Toast';
import { startLocalService } from '../test/localService';
import HouseholdPage from './HouseholdPage';

const service = startLocalService();

beforeEach(async () => {
  // Every test changes the demo household: each starts from a freshly seeded one.
  await service.stop();
  await service.restart();
  await clearToken();
});

async function openAs(email: string) {
  await authPost('sign-in/email', { email, password: TEST_PASSWORD });
  render(
    <ToastProvider>
      <SessionProvider>
        <MemoryRouter>
          <HouseholdProvider>
            <HouseholdPage />
          </HouseholdProvider>
        </MemoryRouter>
      </SessionProvider>
    </ToastProvider>,
  );
  await screen.findByRole('list', { name: 'Members and invites' });
}

/** The member and invite list; there is none while the household loads. */
const list = () => within(screen.getByRole('list', { name: 'Members and invites' }));

/** The member or invite row that holds `text`. */
const row = (text: string) => {
  const item = list().getByText(text).closest('li');
  if (!item) throw new Error(`No row holds ${text}.`);
  return within(item);
};
const roleOf = (email: string) =>
  service.app.db
    .prepare(
      'SELECT m.role FROM household_members m JOIN users u ON u.id = m.user_id WHERE u.email = ?',
    )
    .pluck()
    .get(email) as string | undefined;

const OWNER_CONTROLS = [
  'Change access of Milo Member',
  'Remove Vera Viewer',
  'Revoke the invite to guest@fenmor.local',
  'Transfer…',
  'Send invite',
];

describe('household settings', () => {
  it.each([
    ['demo@fenmor.local', 'Dana Demo', true],
    ['member@fenmor.local', 'Milo Member', false],
    ['viewer@fenmor.local', 'Vera Viewer', false],
  ])('%s sees everyone; owner controls: %s', async (email, name, owner) => {
    await openAs(email);
    expect(row(name).getByText('(you)')).toBeInTheDocument();
    expect(row('Dana Demo').getByText('Owner')).toBeInTheDocument();
    expect(row('Milo Member').getByText('Can edit')).toBeInTheDocument();
    expect(row('Vera Viewer').getByText('View only')).toBeInTheDocument();
    expect(row('guest@fenmor.local').getByText('Pending')).toBeInTheDocument();
    expect(
      row('guest@fenmor.local').getByText('Invited as view only · expires in 14 days'),
    ).toBeInTheDocument();
    expect(
      screen.getByText(
        'Everyone in the household sees the same accounts, transactions, and budgets.',
      ),
    ).toBeInTheDocument();

    for (const control of OWNER_CONTROLS) {
      expect(screen.queryAllByRole('button', { name: control })).toHaveLength(owner ? 1 : 0);
    }
    expect(screen.queryAllByLabelText('Household name')).toHaveLength(owner ? 1 : 0);
    expect(screen.queryAllByText(/^Removing someone ends their access\./)).toHaveLength(
      owner ? 1 : 0,
    );
    // The owner's own row has no controls.
    expect(row('Dana Demo').queryAllByRole('button')).toHaveLength(0);
  });

  it('changes access, removes, revokes, invites and transfers ownership, one change at a time', async () => {
    const user = userEvent.setup();
    await openAs('demo@fenmor.local');

    await user.click(screen.getByRole('button', { name: 'Change access of Milo Member' }));
    await waitFor(() => {
      expect(row('Milo Member').getByText('View only')).toBeInTheDocument();
    });
    expect(roleOf('member@fenmor.local')).toBe('VIEWER');

    await user.click(screen.getByRole('button', { name: 'Remove Vera Viewer' }));
    const question = screen.getByRole('dialog', { name: 'Remove Vera Viewer?' });
    expect(question).toHaveTextContent(
      'Their access ends now. Their account stays, and the household keeps everything they added.',
    );
    await user.click(within(question).getByRole('button', { name: 'Remove' }));
    await waitFor(() => {
      expect(list().queryByText('Vera Viewer')).not.toBeInTheDocument();
    });
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(roleOf('viewer@fenmor.local')).toBeUndefined();

    await user.click(
      screen.getByRole('button', { name: 'Revoke the invite to guest@fenmor.local' }),
    );
    await waitFor(() => {
      expect(list().queryByText('guest@fenmor.local')).not.toBeInTheDocument();
    });

    await user.type(screen.getByLabelText('Email address'), '  sam@example.com ');
    await user.click(screen.getByRole('combobox', { name: 'Access level' }));
    await user.click(screen.getByRole('option', { name: 'Can edit' }));
    await user.click(screen.getByRole('button', { name: 'Send invite' }));
    await screen.findByRole('button', { name: 'Revoke the invite to sam@example.com' });
    expect(
      row('sam@example.com').getByText('Invited as an editor · expires in 7 days'),
    ).toBeInTheDocument();
    expect(screen.getByLabelText('Email address')).toHaveValue('');

    // Milo (view only now) is the first candidate until Ada is picked.
    expect(
      screen.getByText(
        'Makes Milo Member the owner and moves you to edit access. You cannot undo this yourself.',
      ),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('combobox', { name: 'New owner' }));
    await user.click(screen.getByRole('option', { name: 'Ada Admin' }));
    await user.click(screen.getByRole('button', { name: 'Transfer…' }));
    const transfer = screen.getByRole('dialog', { name: 'Transfer ownership?' });
    expect(transfer).toHaveTextContent(
      'Ada Admin becomes the owner and you move to edit access. You cannot undo this yourself.',
    );
    await user.click(within(transfer).getByRole('button', { name: 'Transfer ownership' }));

    await waitFor(() => {
      expect(row('Ada Admin').getByText('Owner')).toBeInTheDocument();
    });
    expect(row('Dana Demo').getByText('Can edit')).toBeInTheDocument();
    for (const control of OWNER_CONTROLS) {
      expect(screen.queryByRole('button', { name: control })).not.toBeInTheDocument();
    }
    expect(screen.queryByLabelText('Household name')).not.toBeInTheDocument();
  });

  it('shows a refused change under the card and keeps the list until the next load', async () => {
    const user = userEvent.setup();
    await openAs('demo@fenmor.local');
    // Milo leaves behind the page's back.
    service.app.db
      .prepare(
        'DELETE FROM household_members WHERE user_id = (SELECT id FROM users WHERE email = ?)',
      )
      .run('member@fenmor.local');

    await user.click(screen.getByRole('button', { name: 'Change access of Milo Member' }));
    expect(await screen.findByText('No such member in this household.')).toHaveAttribute(
      'role',
      'alert',
    );
    expect(row('Milo Member').getByText('Can edit')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Change access of Milo Member' })).toBeEnabled();
    // The row's button is still there, and the focus with it.
    expect(screen.getByRole('button', { name: 'Change access of Milo Member' })).toHaveFocus();
  });

  it('renames the household', async () => {
    const user = userEvent.setup();
    await openAs('demo@fenmor.local');
    const field = screen.getByLabelText('Household name');
    const save = screen.getByRole('button', { name: 'Save name' });
    expect(field).toHaveValue('The Demo Household');

    await user.type(field, '  ');
    await user.type(field, '{Home}  ');
    expect(save).toBeDisabled();

    await user.clear(field);
    await user.click(save);
    expect(screen.getByText('Household name cannot be empty.')).toBeInTheDocument();
    await user.type(field, '  The Harbour House ');
    expect(screen.queryByText('Household name cannot be empty.')).not.toBeInTheDocument();
    await user.click(save);

    expect(await screen.findByText('Household renamed')).toBeInTheDocument();
    await waitFor(() => {
      expect(field).toHaveValue('The Harbour House');
      expect(save).toBeDisabled();
    });
    expect(service.app.db.prepare('SELECT name FROM households').pluck().get()).toBe(
      'The Harbour House',
    );
  });
});
