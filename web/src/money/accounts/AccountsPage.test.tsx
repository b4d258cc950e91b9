import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { HouseholdProvider } from '../../app/household';
import { installBrowserShell } from '../../desktop/browserShell';
import { ToastProvider } from '../../app/ui/Toast';
import AccountsPage from './AccountsPage';
import type { Account, ManualAccountGroup, PlaidItem, PlaidItemStatus } from './types';
import { stubService, type Answers } from '../../test/stubService';

const household = {
  householdId: 'h1',
  name: 'Home',
  viewerRole: 'OWNER',
  viewerUserId: 'u1',
  members: [],
  invites: [],
};

const checking: Account = {
  id: 'a1',
  name: 'Share Checking',
  mask: '4821',
  type: 'depository',
  subtype: 'checking',
  currentCents: 91044,
  availableCents: null,
  interestRateBps: null,
};

const item = (id: string, fields: Partial<PlaidItem>): PlaidItem => ({
  id,
  institutionName: `Bank ${id}`,
  status: 'ACTIVE',
  consentExpiresAt: null,
  newAccountsAvailable: false,
  accountCount: 1,
  lastSyncedAt: null,
  accounts: [{ ...checking, id: `${id}-a` }],
  ...fields,
});

const cash: ManualAccountGroup = {
  kind: 'CASH',
  label: 'Cash',
  totalCents: 18000,
  accounts: [
    {
      id: 'm1',
      name: 'Wallet Cash',
      kind: 'CASH',
      type: 'depository',
      balanceMode: 'LEDGER',
      currentCents: 18000,
      details: null,
      securedDebts: [],
      equityCents: null,
    },
  ],
};

function renderPage(answers: Answers) {
  const seen = stubService({ 'GET /api/household': { status: 200, body: household }, ...answers });
  render(
    <ToastProvider>
      <HouseholdProvider>
        <AccountsPage />
      </HouseholdProvider>
    </ToastProvider>,
  );
  return seen;
}

const netWorth = () => screen.getByText('Net Worth').parentElement;

describe('the Accounts page', () => {
  it('offline, shows that the accounts could not load, never a net worth of $0.00', async () => {
    // Every call but the household's fails without an answer, as with the service unreachable.
    stubService({ 'GET /api/household': { status: 200, body: household } });
    const stubbed = globalThis.fetch;
    vi.stubGlobal('fetch', (input: string | URL, init?: RequestInit) =>
      String(input).includes('/api/plaid/')
        ? Promise.reject(new TypeError('Failed to fetch'))
        : stubbed(input, init),
    );
    render(
      <ToastProvider>
        <HouseholdProvider>
          <AccountsPage />
        </HouseholdProvider>
      </ToastProvider>,
    );
    expect(netWorth()).toHaveTextContent(/^Net Worth\s*—\s*Not available$/);
    const banner = (await screen.findByText("Couldn't load accounts.")).closest('[role="alert"]');
    expect(banner).toHaveTextContent(
      "Couldn't load accounts. Can't reach Fenmor. Check your internet connection.",
    );
    expect(netWorth()).toHaveTextContent(/^Net Worth\s*—\s*Not available$/);
    expect(document.body).not.toHaveTextContent('$0.00');
    expect(document.body).not.toHaveTextContent('Across 0 accounts');
  });

  it('shows load failures of each list, hides every card while institutions failed, and retries', async () => {
    renderPage({
      'GET /api/plaid/items': [
        { status: 500, body: { message: 'Database is down' } },
        { status: 200, body: [item('x', { institutionName: 'Tartan Credit Union' })] },
      ],
      'GET /api/plaid/manual/accounts': [
        { status: 200, body: [cash] },
        { status: 503, body: { message: 'Try later' } },
        { status: 200, body: [cash] },
      ],
    });
    const itemsError = await screen.findByText("Couldn't load accounts.");
    expect(itemsError.closest('[role="alert"]')).toHaveTextContent(
      "Couldn't load accounts. Database is down",
    );
    expect(screen.queryByRole('heading', { name: /Cash/ })).toBeNull();
    expect(screen.queryByText('No accounts connected')).toBeNull();
    // No figure stands for accounts that did not load.
    expect(netWorth()).toHaveTextContent(/^Net Worth\s*—\s*Not available$/);

    await userEvent.click(
      within(itemsError.closest('[role="alert"]') as HTMLElement).getByRole('button', {
        name: 'Retry',
      }),
    );
    expect(await screen.findByRole('heading', { name: /Tartan Credit Union/ })).toBeVisible();
    expect(screen.queryByText("Couldn't load accounts.")).toBeNull();
    expect(netWorth()).toHaveTextContent('Across 2 accounts · 1 institution');
    // The manual list failed on this round; the cards it had stay, under its banner.
    const manualError = screen
      .getByText("Couldn't load manual accounts.")
      .closest('[role="alert"]');
    expect(manualError).toHaveTextContent(
      "Couldn't load manual accounts. Net worth above doesn't include them. Try later",
    );
    expect(screen.getByRole('heading', { name: /Cash/ })).toBeVisible();

    await userEvent.click(
      within(manualError as HTMLElement).getByRole('button', { name: 'Retry' }),
    );
    await vi.waitFor(() => {
      expect(screen.queryByText("Couldn't load manual accounts.")).toBeNull();
    });
  });

  it.each<[PlaidItemStatus, boolean, string, string]>([
    ['LOGIN_REQUIRED', false, 'Reconnect', 'Reconnect failed'],
    ['ACTIVE', true, 'Add accounts', 'Add accounts failed'],
  ])(
    'a %s institution whose relink token is refused shows the error and can try again',
    async (status, newAccountsAvailable, action, title) => {
      const seen = renderPage({
        'GET /api/plaid/items': {
          status: 200,
          body: [item('x', { status, newAccountsAvailable })],
        },
        'GET /api/plaid/manual/accounts': { status: 200, body: [] },
        'POST /api/plaid/items/x/link-token': { status: 409, body: { message: 'Item is busy' } },
      });
      await userEvent.click(await screen.findByRole('button', { name: action }));
      const alert = await screen.findByText(title);
      expect(alert.closest('.toast')).toHaveTextContent('Item is busy');
      expect(seen.filter((s) => s.key === 'POST /api/plaid/items/x/link-token')).toHaveLength(1);
      // The request is over: the card's button reads as before and works again.
      await vi.waitFor(() => {
        expect(screen.getByRole('button', { name: action })).toBeEnabled();
      });
      await userEvent.click(screen.getByRole('button', { name: action }));
      await vi.waitFor(() => {
        expect(seen.filter((s) => s.key === 'POST /api/plaid/items/x/link-token')).toHaveLength(2);
      });
    },
  );

  it('runs one bank link at a time: a waiting new link disables every card, a relink disables connecting', async () => {
    installBrowserShell();
    renderPage({
      'GET /api/plaid/items': { status: 200, body: [item('x', { status: 'LOGIN_REQUIRED' })] },
      'GET /api/plaid/manual/accounts': { status: 200, body: [] },
      'POST /api/plaid/link-token': {
        status: 200,
        body: { linkToken: 'lt-new', hostedLinkUrl: 'http://127.0.0.1:1/link/lt-new' },
      },
      'POST /api/plaid/items/x/link-token': {
        status: 200,
        body: { linkToken: 'lt-re', hostedLinkUrl: 'http://127.0.0.1:1/link/lt-re' },
      },
      'GET /api/plaid/link-sessions/lt-new': { status: 200, body: { status: 'open' } },
      'GET /api/plaid/link-sessions/lt-re': { status: 200, body: { status: 'open' } },
    });
    const reconnect = await screen.findByRole('button', { name: 'Reconnect' });
    const addAccount = screen.getByRole('button', { name: 'Add account' });

    await userEvent.click(addAccount);
    await userEvent.click(screen.getByRole('menuitem', { name: /Connect with Plaid/ }));
    await screen.findByText(/Plaid is open in a separate window/);
    expect(reconnect).toBeDisabled();

    await userEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await vi.waitFor(() => {
      expect(reconnect).toBeEnabled();
    });
    await userEvent.click(reconnect);
    await screen.findByText(/Plaid is open in a separate window/);
    await userEvent.click(addAccount);
    expect(screen.getByRole('menuitem', { name: /Connect with Plaid/ })).toBeDisabled();
  });
});
