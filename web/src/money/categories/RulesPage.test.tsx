import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ToastProvider } from '../../app/ui/Toast';
import RulesPage from './RulesPage';
import type { CategorySummary, Rule } from './types';

type Answer = { status: number; body?: unknown };
type Answers = Record<string, Answer | Answer[]>;

/** The service as a table of answers by method and path; a list answers in turn, the last one repeating. */
function stubService(answers: Answers) {
  const seen: string[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn((input: string | URL, init?: RequestInit) => {
      const key = `${init?.method ?? 'GET'} ${new URL(input).pathname}`;
      const turn = seen.filter((k) => k === key).length;
      seen.push(key);
      const entry = answers[key];
      const answer = Array.isArray(entry) ? entry[Math.min(turn, entry.length - 1)] : entry;
      const { status, body } = answer ?? { status: 404, body: { message: 'Not found' } };
      return Promise.resolve(
        new Response(body === undefined ? null : JSON.stringify(body), {
          status,
          headers: { 'content-type': 'application/json' },
        }),
      );
    }),
  );
  return seen;
}

const summaries: CategorySummary[] = [
  { name: 'FOOD_AND_DRINK', custom: false, transactionCount: 80, ruleCount: 0 },
  { name: 'Subscriptions', custom: true, transactionCount: 12, ruleCount: 1 },
];
const netflix: Rule = {
  id: 'r1',
  merchantKey: 'netflix',
  label: 'Netflix',
  category: 'Subscriptions',
  matchCount: 12,
};

function renderPage(answers: Answers) {
  const seen = stubService(answers);
  render(
    <ToastProvider>
      <RulesPage />
    </ToastProvider>,
  );
  return seen;
}

describe('the Categories & Rules page', () => {
  it('shows a failed load in a banner, keeps what did load, and loads again on Retry', async () => {
    renderPage({
      'GET /api/plaid/rules': [
        { status: 500, body: { message: 'Database is down' } },
        { status: 200, body: [netflix] },
      ],
      'GET /api/plaid/categories/detail': { status: 200, body: summaries },
      'GET /api/plaid/merchants': { status: 200, body: [] },
    });
    const problem = (await screen.findByText("Couldn't load categories and rules.")).closest(
      '[role="alert"]',
    ) as HTMLElement;
    expect(problem).toHaveTextContent("Couldn't load categories and rules. Database is down");
    // What did load is shown: the first custom category is selected.
    const panel = screen.getByRole('region', { name: 'Subscriptions' });
    expect(panel).toHaveTextContent('No merchants route here.');

    await userEvent.click(within(problem).getByRole('button', { name: 'Retry' }));
    expect(await within(panel).findByText('Netflix')).toBeVisible();
    expect(screen.queryByText("Couldn't load categories and rules.")).toBeNull();
    expect(
      screen.getByText(
        '1 rule routes 12 of 92 transactions automatically. 1 category has no rule.',
      ),
    ).toBeVisible();
    expect(screen.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '13');
  });

  it('says so when the household has no categories, and not before the first answer', async () => {
    renderPage({
      'GET /api/plaid/rules': { status: 200, body: [] },
      'GET /api/plaid/categories/detail': { status: 200, body: [] },
      'GET /api/plaid/merchants': { status: 200, body: [] },
    });
    expect(screen.getByText('Loading…')).toBeVisible();
    expect(screen.queryByText('No categories yet')).toBeNull();
    expect(await screen.findByText('No categories yet')).toBeVisible();
    expect(screen.queryByRole('progressbar')).toBeNull();
  });
});
