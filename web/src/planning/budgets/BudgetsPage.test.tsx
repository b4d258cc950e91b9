import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ToastProvider } from '../../app/ui/Toast';
import BudgetsPage from './BudgetsPage';
import type { BudgetsMonth } from './types';

const monthOf = (month: string, limitCents: number, spentCents: number): BudgetsMonth => ({
  month,
  today: '2027-02-10',
  current: month === '2027-02',
  dayOfMonth: 10,
  daysInMonth: 28,
  budgeted: [
    {
      category: 'Dining',
      limitCents,
      spentCents,
      remainingCents: limitCents - spentCents,
      over: spentCents > limitCents,
    },
  ],
  unbudgeted: [
    { category: 'Pets', spentCents: 2_000 },
    { category: null, spentCents: 500 },
  ],
  budgetedLimitCents: limitCents,
  budgetedSpentCents: spentCents,
  unbudgetedSpentCents: 2_500,
  totalSpentCents: spentCents + 2_500,
  categories: ['Dining', 'Pets', 'TRANSFER_IN'],
});

const json = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });

/** The service with the months given, and PUTs that answer only when the test says so. */
function service(months: Record<string, BudgetsMonth>) {
  const saves: Array<{ body: unknown; answer: (response: Response) => void }> = [];
  vi.stubGlobal(
    'fetch',
    vi.fn((input: string | URL, init?: RequestInit) => {
      const url = new URL(input);
      if (url.pathname === '/api/plaid/budgets' && (init?.method ?? 'GET') === 'GET') {
        const month = months[url.searchParams.get('month') ?? ''];
        return Promise.resolve(month ? json(month) : json({ message: 'No such month' }, 500));
      }
      if (url.pathname === '/api/plaid/budgets') {
        return new Promise<Response>((resolve) => {
          saves.push({ body: JSON.parse(init?.body as string), answer: resolve });
        });
      }
      return Promise.resolve(json({ rows: [], total: 0 }));
    }),
  );
  return saves;
}

function Address() {
  const location = useLocation();
  return <output aria-label="address">{location.pathname + location.search}</output>;
}

function renderAt(path: string) {
  render(
    <ToastProvider>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route
            path="/budgets"
            element={
              <>
                <BudgetsPage />
                <Address />
              </>
            }
          />
        </Routes>
      </MemoryRouter>
    </ToastProvider>,
  );
}

// The local today is 2027-02-10 throughout.
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'], now: new Date(2027, 1, 10, 12) });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the budgets page', () => {
  it('saves a limit at once on screen, and takes the answer', async () => {
    const saves = service({ '2027-01': monthOf('2027-01', 10_000, 12_000) });
    renderAt('/budgets?month=2027-01');
    const card = await screen.findByRole('article', { name: 'Dining' });
    expect(card).toHaveTextContent('$20.00 over');
    expect(screen.getByText('1 of 1')).toHaveClass('negative');
    // All spending stands alone; the limits are set against the budgeted categories' spending.
    const summary = screen.getByRole('region', { name: 'Summary' });
    expect(summary).toHaveTextContent('Spent this month$145.00');
    expect(summary).toHaveTextContent('Budgeted categories$120.00 of $100.00');

    await userEvent.click(within(card).getByRole('button', { name: 'Edit limit for Dining' }));
    const input = screen.getByRole('textbox', { name: 'Limit' });
    expect(input).toHaveValue('100');
    expect(input).toHaveFocus();
    await userEvent.clear(input);
    await userEvent.type(input, 'abc{Enter}');
    expect(screen.getByText('Enter an amount above zero')).toHaveAttribute('role', 'alert');
    expect(saves).toHaveLength(0);
    await userEvent.clear(input);
    await userEvent.type(input, '$1,250{Enter}');
    expect(saves.map((save) => save.body)).toEqual([
      { category: 'Dining', month: '2027-01', limitCents: 125_000 },
    ]);
    // The new limit shows before the answer: no longer over.
    expect(screen.getByText('0 of 1')).not.toHaveClass('negative');

    saves[0]?.answer(json(monthOf('2027-01', 125_000, 12_500)));
    const saved = await screen.findByRole('article', { name: 'Dining' });
    expect(saved).toHaveTextContent('$125.00');
    expect(await screen.findByText('Budget saved')).toBeVisible();
    // The focus is back where the user acted: on the limit that replaced the field.
    expect(within(saved).getByRole('button', { name: 'Edit limit for Dining' })).toHaveFocus();
  });

  it('puts the focus on what replaces a closed editor: the card, or "Set a limit" after Escape', async () => {
    const saves = service({ '2027-01': monthOf('2027-01', 10_000, 12_000) });
    renderAt('/budgets?month=2027-01');
    await userEvent.click(await screen.findByRole('button', { name: 'Set a limit for Pets' }));
    expect(screen.getByRole('textbox', { name: 'Limit' })).toHaveFocus();
    await userEvent.keyboard('{Escape}');
    expect(screen.getByRole('button', { name: 'Set a limit for Pets' })).toHaveFocus();

    await userEvent.keyboard('{Enter}');
    await userEvent.type(screen.getByRole('textbox', { name: 'Limit' }), '50{Enter}');
    const pets = {
      category: 'Pets',
      limitCents: 5_000,
      spentCents: 2_000,
      remainingCents: 3_000,
      over: false,
    };
    const answer = monthOf('2027-01', 10_000, 12_000);
    saves[0]?.answer(
      json({
        ...answer,
        budgeted: [...answer.budgeted, pets],
        unbudgeted: answer.unbudgeted.slice(1),
      }),
    );
    const card = await screen.findByRole('article', { name: 'Pets' });
    await vi.waitFor(() => {
      expect(within(card).getByRole('button', { name: 'Edit limit for Pets' })).toHaveFocus();
    });
  });

  it('leaves a month it moved to alone when a save for the month before answers late', async () => {
    const saves = service({
      '2027-01': monthOf('2027-01', 10_000, 12_000),
      '2026-12': monthOf('2026-12', 30_000, 1_000),
    });
    renderAt('/budgets?month=2027-01');
    await userEvent.click(await screen.findByRole('button', { name: 'Edit limit for Dining' }));
    await userEvent.clear(screen.getByRole('textbox', { name: 'Limit' }));
    await userEvent.type(screen.getByRole('textbox', { name: 'Limit' }), '200{Enter}');
    await userEvent.click(screen.getByRole('button', { name: 'Previous month' }));
    expect(await screen.findByText('December 2026')).toBeVisible();
    expect(await screen.findByRole('button', { name: 'Edit limit for Dining' })).toHaveTextContent(
      'of $300.00',
    );

    saves[0]?.answer(json(monthOf('2027-01', 20_000, 12_000)));
    expect(await screen.findByText('Budget saved')).toBeVisible();
    expect(screen.getByRole('button', { name: 'Edit limit for Dining' })).toHaveTextContent(
      'of $300.00',
    );
    expect(screen.getByLabelText('address')).toHaveTextContent('/budgets?month=2026-12');
  });

  it('opens the current month for an invalid month, and shows a failed load with Retry', async () => {
    service({ '2027-02': monthOf('2027-02', 10_000, 5_000) });
    renderAt('/budgets?month=2026-13');
    expect(await screen.findByText('February 2027')).toBeVisible();
    expect(await screen.findByRole('button', { name: 'This month' })).toBeDisabled();
    expect(screen.getByText('10 of 28')).toBeVisible();
    // 50% spent on day 10 of 28: ahead, heading for round(5000/10) × 28.
    const card = screen.getByRole('article', { name: 'Dining' });
    expect(card).toHaveAttribute('data-state', 'ahead');
    expect(card).toHaveTextContent('$5.00 a day · heading for $140.00');
    // Uncategorized spend has no "Set a limit".
    expect(
      screen
        .getAllByRole('button', { name: /^Set a limit/ })
        .map((b) => b.getAttribute('aria-label')),
    ).toEqual(['Set a limit for Pets']);

    await userEvent.click(screen.getByRole('button', { name: 'Next month' }));
    expect(await screen.findByText("Couldn't load budgets.")).toBeVisible();
    expect(screen.getByLabelText('address')).toHaveTextContent('/budgets?month=2027-03');
    await userEvent.click(screen.getByRole('button', { name: 'This month' }));
    expect(await screen.findByRole('article', { name: 'Dining' })).toBeVisible();
    expect(screen.getByLabelText('address')).toHaveTextContent(/^\/budgets$/);
  });
});
