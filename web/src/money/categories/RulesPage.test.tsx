import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { ToastProvider } from '../../app/ui/Toast';
import RulesPage from './RulesPage';
import type { CategorySummary, Rule } from './types';
import { stubService, type Answers } from '../../test/stubService';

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

  it('moves the focus into each inline form and back to its button when it closes', async () => {
    renderPage({
      'GET /api/plaid/rules': { status: 200, body: [netflix] },
      'GET /api/plaid/categories/detail': { status: 200, body: summaries },
      'GET /api/plaid/merchants': {
        status: 200,
        body: [{ merchantKey: 'spotify', label: 'Spotify', transactionCount: 4 }],
      },
    });
    const panel = await screen.findByRole('region', { name: 'Subscriptions' });

    const newCategory = screen.getByRole('button', { name: 'New category' });
    await userEvent.click(newCategory);
    expect(screen.getByRole('textbox', { name: 'Category name' })).toHaveFocus();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('textbox', { name: 'Category name' })).toBeNull();
    expect(newCategory).toHaveFocus();

    await userEvent.click(within(panel).getByRole('button', { name: 'Route a merchant here' }));
    expect(within(panel).getByRole('combobox', { name: 'Merchant' })).toHaveFocus();
    await userEvent.click(within(panel).getByRole('button', { name: 'Cancel' }));
    expect(within(panel).getByRole('button', { name: 'Route a merchant here' })).toHaveFocus();
  });
});
