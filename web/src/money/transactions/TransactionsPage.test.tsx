import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { HouseholdProvider } from '../../app/household';
import { ToastProvider } from '../../app/ui/Toast';
import TransactionsPage from './TransactionsPage';
import type { Transaction, TransactionList } from './types';
import { stubService, type Answers } from '../../test/stubService';

const household = (viewerRole = 'OWNER') => ({
  householdId: 'h1',
  name: 'Home',
  viewerRole,
  viewerUserId: 'u1',
  members: [],
  invites: [],
});

const row = (id: string, fields: Partial<Transaction>): Transaction => ({
  id,
  date: '2025-03-04',
  name: `POS ${id}`,
  merchantName: null,
  amountCents: -1000,
  pending: false,
  accountId: 'chk',
  accountName: 'Everyday Checking',
  accountMask: '0000',
  accountType: 'depository',
  institutionName: 'First Platypus Bank',
  category: 'FOOD_AND_DRINK',
  userCategory: null,
  categoryDetailed: null,
  logoUrl: null,
  merchantKey: null,
  splits: [],
  origin: 'PLAID',
  paired: false,
  ...fields,
});

const coffee = row('t1', {
  merchantName: 'Blue Bottle Coffee',
  merchantKey: 'blue-bottle-coffee',
  amountCents: -550,
  pending: true,
});
const costco = row('t2', {
  merchantName: 'Costco',
  merchantKey: 'costco',
  amountCents: -9000,
  date: '2025-03-03',
  splits: [
    { category: 'FOOD_AND_DRINK', amountCents: -6000 },
    { category: null, amountCents: -3000 },
  ],
});
const venmo = row('t3', { name: 'Venmo', category: null, date: '2025-03-03', origin: 'MANUAL' });

const summary = {
  inCents: 0,
  outCents: 10550,
  netCents: -10550,
  count: 3,
  transferCents: 0,
  topCategories: [{ category: 'FOOD_AND_DRINK', cents: 6550 }],
  uncategorizedCount: 2,
  uncategorizedOutCents: 4000,
};

const list = (fields: Partial<TransactionList> = {}): TransactionList => ({
  rows: [coffee, costco, venmo],
  total: 120,
  page: 1,
  pageSize: 50,
  summary,
  ...fields,
});

const loan = {
  id: 'item-1',
  institutionName: 'First Platypus Bank',
  status: 'ACTIVE',
  consentExpiresAt: null,
  newAccountsAvailable: false,
  accountCount: 2,
  lastSyncedAt: null,
  accounts: [
    { id: 'chk', name: 'Everyday Checking', mask: '0000', type: 'depository', subtype: null },
    { id: 'car', name: 'Auto Loan', mask: null, type: 'loan', subtype: 'auto' },
  ].map((a) => ({ ...a, currentCents: 0, availableCents: null, interestRateBps: null })),
};

const manualAccount = (id: string, name: string, kind: string, type: string) => ({
  id,
  name,
  kind,
  type,
  balanceMode: 'LEDGER',
  currentCents: 5000,
  details: null,
  securedDebts: [],
  equityCents: null,
});
const manualGroups = [
  {
    kind: 'CASH',
    label: 'Cash',
    totalCents: 5000,
    accounts: [manualAccount('wal', 'Wallet', 'CASH', 'depository')],
  },
  {
    kind: 'LOAN',
    label: 'Loans',
    totalCents: -5000,
    accounts: [manualAccount('iou', 'Family Loan', 'LOAN', 'loan')],
  },
];

function renderPage(answers: Answers, { path = '/transactions', role = 'OWNER' } = {}) {
  const seen = stubService({
    'GET /api/household': { status: 200, body: household(role) },
    'GET /api/plaid/transactions': { status: 200, body: list() },
    'GET /api/plaid/categories': { status: 200, body: ['FOOD_AND_DRINK', 'Pets'] },
    'GET /api/plaid/items': { status: 200, body: [loan] },
    'GET /api/plaid/manual/accounts': { status: 200, body: manualGroups },
    'GET /api/plaid/transactions/pairs/review': { status: 200, body: [] },
    ...answers,
  });
  const router = createMemoryRouter(
    [
      {
        path: '/transactions',
        element: (
          <ToastProvider>
            <HouseholdProvider>
              <TransactionsPage />
            </HouseholdProvider>
          </ToastProvider>
        ),
      },
    ],
    { initialEntries: [path] },
  );
  render(<RouterProvider router={router} />);
  const lists = () => seen.filter((s) => s.key === 'GET /api/plaid/transactions');
  return { seen, router, lists };
}

const rowOf = (name: string) => screen.getByText(name).closest('li') as HTMLElement;
const toast = (message: string) => screen.getByText(message).closest('.toast');

async function chooseAction(name: string, action: string) {
  await userEvent.click(await screen.findByRole('button', { name: `Actions for ${name}` }));
  await userEvent.click(
    within(screen.getByRole('menu', { name: 'Transaction actions' })).getByRole('menuitem', {
      name: action,
    }),
  );
}

describe('the Transactions page', () => {
  it('draws rows by day with their chips, split parts and summary, and pages through the list', async () => {
    const { lists } = renderPage({});
    expect(screen.getByText('Loading transactions…')).toBeVisible();
    await screen.findByText('Blue Bottle Coffee');

    expect(screen.getAllByRole('heading', { level: 2 }).map((h) => h.textContent)).toContain(
      'Net flow',
    );
    const coffeeRow = rowOf('Blue Bottle Coffee');
    expect(coffeeRow).toHaveTextContent('First Platypus Bank · Everyday Checking ···0000');
    expect(within(coffeeRow).getByRole('img', { name: 'Pending' })).toBeInTheDocument();
    const costcoRow = rowOf('Costco');
    expect(costcoRow).toHaveTextContent('Split · 2');
    expect(within(costcoRow).getByRole('list', { name: 'Parts of Costco' })).toHaveTextContent(
      /Food and drink\s*-\$60\.00\s*Uncategorized\s*-\$30\.00/,
    );
    expect(rowOf('Venmo')).toHaveTextContent(/ManualFirst Platypus Bank.*Uncategorized/);
    expect(screen.getByText('Showing 1–50 of 120')).toBeVisible();
    expect(screen.getByRole('button', { name: 'Previous page' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Page 1' })).toHaveAttribute('aria-current', 'page');
    expect(screen.getByRole('complementary', { name: 'Summary' })).toHaveTextContent(
      /Net flow\s*-\$105\.50\s*Last 30 days\s*In\s*\$0\.00\s*Out\s*-\$105\.50\s*Transactions\s*3/,
    );

    await userEvent.click(screen.getByRole('button', { name: 'Next page' }));
    await vi.waitFor(() => {
      expect(lists().at(-1)?.url.searchParams.get('page')).toBe('2');
    });
    // A filter change starts over on page 1, with the search in the query.
    await userEvent.type(screen.getByRole('searchbox', { name: 'Search transactions' }), 'co');
    await vi.waitFor(() => {
      expect(lists().at(-1)?.url.search).toMatch(/^\?search=co&from=\d{4}-\d\d-\d\d$/);
    });
  });

  it('sets a category on the row at once, and refreshes the summary with the list; resets one set by hand', async () => {
    const asPets = { ...coffee, category: 'Pets', userCategory: 'Pets' };
    const movedSummary = {
      ...summary,
      topCategories: [
        { category: 'FOOD_AND_DRINK', cents: 6000 },
        { category: 'Pets', cents: 550 },
      ],
    };
    const { seen, lists } = renderPage({
      'GET /api/plaid/transactions': [
        { status: 200, body: list() },
        { status: 200, body: list({ rows: [asPets, costco, venmo], summary: movedSummary }) },
        { status: 200, body: list() },
      ],
      'PATCH /api/plaid/transactions/t1': [
        { status: 200, body: asPets },
        { status: 200, body: { ...coffee, category: 'FOOD_AND_DRINK', userCategory: null } },
      ],
    });
    const whereItWent = async () =>
      (await screen.findByRole('heading', { name: 'Where it went' })).closest('section');
    expect(await whereItWent()).not.toHaveTextContent('Pets');

    await chooseAction('Blue Bottle Coffee', 'Change category…');
    const picker = screen.getByRole('dialog', { name: 'Choose a category' });
    await userEvent.click(within(picker).getByRole('button', { name: 'Pets' }));

    await vi.waitFor(() => {
      expect(screen.queryByRole('dialog', { name: 'Choose a category' })).toBeNull();
    });
    expect(seen.find((s) => s.key === 'PATCH /api/plaid/transactions/t1')?.body).toEqual({
      userCategory: 'Pets',
    });
    expect(within(rowOf('Blue Bottle Coffee')).getByText('Pets')).toBeVisible();
    expect(toast('Category updated')).toBeVisible();
    // The money moved: the summary of the whole set is asked for again and shows the new split.
    await vi.waitFor(async () => {
      expect(await whereItWent()).toHaveTextContent(/Food and drink\s*\$60\.00\s*Pets\s*\$5\.50/);
    });
    expect(lists()).toHaveLength(2);

    await chooseAction('Blue Bottle Coffee', 'Reset to Plaid category');
    await vi.waitFor(() => {
      expect(within(rowOf('Blue Bottle Coffee')).getByText('Food and drink')).toBeVisible();
    });
    expect(seen.filter((s) => s.key === 'PATCH /api/plaid/transactions/t1')[1]?.body).toEqual({
      userCategory: null,
    });
    await vi.waitFor(async () => {
      expect(await whereItWent()).not.toHaveTextContent('Pets');
    });
    expect(lists()).toHaveLength(3);
    // The focus is back on the row's actions, not dropped to the page.
    await vi.waitFor(() => {
      expect(
        within(rowOf('Blue Bottle Coffee')).getByRole('button', {
          name: 'Actions for Blue Bottle Coffee',
        }),
      ).toHaveFocus();
    });
  });

  it('creates a rule from a row and reloads; a refused rule gets its own message', async () => {
    const { seen, lists } = renderPage({
      'POST /api/plaid/rules': [
        { status: 409, body: { message: 'Blue Bottle Coffee already has a rule.' } },
        { status: 200, body: { id: 'r1' } },
      ],
    });
    await chooseAction('Blue Bottle Coffee', 'Always categorize…');
    const picker = screen.getByRole('dialog', { name: 'Always categorize Blue Bottle Coffee as' });
    await userEvent.click(within(picker).getByRole('button', { name: 'Pets' }));
    await screen.findByText('Blue Bottle Coffee may already have a rule');
    expect(
      toast('Blue Bottle Coffee may already have a rule')?.querySelector('.toast-detail'),
    ).toBeNull();
    // The picker stays for another try.
    await userEvent.click(within(picker).getByRole('button', { name: 'Pets' }));
    await screen.findByText('Rule created');
    expect(seen.filter((s) => s.key === 'POST /api/plaid/rules').at(-1)?.body).toEqual({
      merchantKey: 'blue-bottle-coffee',
      label: 'Blue Bottle Coffee',
      category: 'Pets',
    });
    await vi.waitFor(() => {
      expect(lists()).toHaveLength(2);
    });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('hides a row with an Undo that restores it', async () => {
    const { seen, lists } = renderPage({
      'PATCH /api/plaid/transactions/t3': { status: 200, body: venmo },
    });
    await chooseAction('Venmo', 'Hide from ledger');
    const hid = await screen.findByText('Hid Venmo');
    expect(lists()).toHaveLength(2);
    await userEvent.click(
      within(hid.closest('.toast') as HTMLElement).getByRole('button', { name: 'Undo' }),
    );
    await screen.findByText('Restored');
    expect(
      seen.filter((s) => s.key === 'PATCH /api/plaid/transactions/t3').map((s) => s.body),
    ).toEqual([{ hidden: true }, { hidden: false }]);
    expect(lists()).toHaveLength(3);
  });

  it.each([
    ['the next row', coffee, 'Costco'],
    ['the previous row when it was the last', venmo, 'Costco'],
  ])('after hiding a row puts the focus on %s', async (_, hidden, focused) => {
    const rest = [coffee, costco, venmo].filter((other) => other.id !== hidden.id);
    renderPage({
      'GET /api/plaid/transactions': [
        { status: 200, body: list() },
        { status: 200, body: list({ rows: rest }) },
      ],
      [`PATCH /api/plaid/transactions/${hidden.id}`]: { status: 200, body: hidden },
    });
    const name = hidden.merchantName ?? hidden.name;
    await chooseAction(name, 'Hide from ledger');
    await screen.findByText(`Hid ${name}`);
    await vi.waitFor(() => {
      expect(screen.getByRole('button', { name: `Actions for ${focused}` })).toHaveFocus();
    });
    expect(screen.queryByRole('button', { name: `Actions for ${name}` })).toBeNull();
  });

  it('cancelling the custom range with Escape keeps the range shown', async () => {
    const { lists } = renderPage({});
    await screen.findByText('Blue Bottle Coffee');
    await userEvent.click(screen.getByRole('button', { name: 'Custom date range' }));
    expect(screen.getByRole('dialog', { name: 'Choose a date range' })).toBeVisible();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Choose a date range' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Custom date range' })).toHaveAttribute(
      'aria-pressed',
      'false',
    );
    expect(screen.getByRole('button', { name: '30 days' })).toHaveAttribute('aria-pressed', 'true');
    expect(lists()).toHaveLength(1);
  });

  it('offers a viewer only the details, words a loan account’s summary as its balance change, and filters by manual accounts too', async () => {
    const { lists } = renderPage({}, { role: 'VIEWER' });
    await userEvent.click(
      await screen.findByRole('button', { name: 'Actions for Blue Bottle Coffee' }),
    );
    expect(
      within(screen.getByRole('menu'))
        .getAllByRole('menuitem')
        .map((i) => i.textContent),
    ).toEqual(['View details']);
    await userEvent.keyboard('{Escape}');

    const summaryPanel = screen.getByRole('complementary', { name: 'Summary' });
    expect(summaryPanel).toHaveTextContent('Where it went');
    await userEvent.click(screen.getByRole('combobox', { name: 'Filter by account' }));
    await userEvent.click(screen.getByRole('option', { name: 'Auto Loan' }));
    await vi.waitFor(() => {
      expect(summaryPanel).toHaveTextContent(/Balance change.*Paid to loan.*Interest & charges/);
    });
    expect(summaryPanel).not.toHaveTextContent('Where it went');
    expect(summaryPanel).not.toHaveTextContent('Net flow');

    // The manual accounts follow the institutions', under one heading; a manual loan's register
    // is not a linked loan's statement, so its summary stays a net flow.
    await userEvent.click(screen.getByRole('combobox', { name: 'Filter by account' }));
    const texts = (options: HTMLElement[]) => options.map((option) => option.textContent);
    expect(texts(screen.getAllByRole('option'))).toEqual([
      'All accounts',
      'Everyday Checking ···0000',
      'Auto Loan',
      'Wallet',
      'Family Loan',
    ]);
    expect(
      texts(within(screen.getByRole('group', { name: 'Manual' })).getAllByRole('option')),
    ).toEqual(['Wallet', 'Family Loan']);
    await userEvent.click(screen.getByRole('option', { name: 'Family Loan' }));
    await vi.waitFor(() => {
      expect(lists().at(-1)?.url.searchParams.get('accountId')).toBe('iou');
    });
    await vi.waitFor(() => {
      expect(summaryPanel).toHaveTextContent('Net flow');
    });
  });

  it('shows only the failure banner until a retry succeeds', async () => {
    renderPage({
      'GET /api/plaid/transactions': [
        { status: 500, body: { message: 'Database is down' } },
        { status: 200, body: list({ rows: [], total: 0 }) },
      ],
    });
    const banner = (await screen.findByText("Couldn't load transactions.")).closest(
      '[role="alert"]',
    ) as HTMLElement;
    expect(banner).toHaveTextContent("Couldn't load transactions. Database is down");
    expect(screen.queryByRole('complementary', { name: 'Summary' })).toBeNull();
    await userEvent.click(within(banner).getByRole('button', { name: 'Retry' }));
    expect(await screen.findByText('Nothing in this range')).toBeVisible();
    expect(screen.getByText('Try a wider date range or clear the filters above.')).toBeVisible();
    expect(screen.getByRole('complementary', { name: 'Summary' })).toBeVisible();
  });

  it('takes its filters from the address and drops the transaction to open from it', async () => {
    const { lists, router } = renderPage(
      {},
      {
        path: '/transactions?open=t9&category=Pets&uncategorized=true&from=2025-02-01&to=2025-02-28',
      },
    );
    await screen.findByText('Blue Bottle Coffee');
    expect(lists()[0]?.url.search).toBe(
      '?category=Pets&from=2025-02-01&to=2025-02-28&uncategorized=true',
    );
    expect(router.state.location.search).toBe(
      '?category=Pets&uncategorized=true&from=2025-02-01&to=2025-02-28',
    );
    expect(router.state.historyAction).toBe('REPLACE');
    expect(screen.getByRole('button', { name: 'Custom date range' })).toHaveAttribute(
      'aria-pressed',
      'true',
    );
    expect(screen.getByText('Feb 1 – Feb 28')).toBeVisible();
    expect(screen.getByRole('button', { name: /Show all ←$/ })).toHaveAttribute(
      'aria-pressed',
      'true',
    );
  });
});
