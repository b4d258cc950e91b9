import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { ToastProvider } from '../../app/ui/Toast';
import { stubService, type Answers } from '../../test/stubService';
import type { Forecast } from '../forecast/types';
import RecurringPage from './RecurringPage';
import type { RecurringList, RecurringStream, RecurringStreamDetail, StreamCharge } from './types';

const TODAY = '2026-06-20';

function stream(
  over: Partial<RecurringStream> & Pick<RecurringStream, 'id' | 'label'>,
): RecurringStream {
  return {
    accountId: 'a1',
    accountName: 'Everyday Checking',
    accountMask: '0000',
    merchantKey: over.label.toLowerCase(),
    direction: 'OUTFLOW',
    frequency: 'MONTHLY',
    averageCents: 1549,
    lastCents: 1549,
    monthlyCents: 1549,
    predictedNextDate: '2026-07-05',
    firstDate: '2026-01-05',
    lastDate: '2026-06-05',
    missingSince: null,
    lifecycle: 'ACTIVE',
    cancelEffective: null,
    cancelNote: null,
    cancelledAt: null,
    flags: [],
    dismissedFlags: [],
    chargeCount: 3,
    plaidStatus: 'MATURE',
    plaidActive: true,
    ...over,
  };
}

const netflix = stream({
  id: 's-netflix',
  label: 'Netflix',
  flags: [{ key: 'price_increased', severity: 'warn', dismissed: false }],
});
const payroll = stream({
  id: 's-payroll',
  label: 'Acme Payroll',
  direction: 'INFLOW',
  frequency: 'SEMI_MONTHLY',
  averageCents: 285000,
  lastCents: 285000,
  monthlyCents: 570000,
});
const gym = stream({
  id: 's-gym',
  label: 'Harbor Gym',
  lifecycle: 'CANCELLED',
  cancelledAt: '2026-03-01T00:00:00.000Z',
  lastDate: '2026-02-05',
});

const list = (streams: RecurringStream[], alertCount: number): RecurringList => ({
  streams,
  totals: {
    outflowMonthlyCents: 1549,
    inflowMonthlyCents: 570000,
    netMonthlyCents: 568451,
    alertCount,
  },
  today: TODAY,
});

const charge = (date: string, amountCents: number): StreamCharge => ({
  id: `c-${date}`,
  date,
  amountCents,
  name: 'NETFLIX.COM',
  pending: false,
  accountId: 'a1',
  accountName: 'Everyday Checking',
  accountMask: '0000',
  institutionName: 'First Platypus Bank',
});
const netflixDetail: RecurringStreamDetail = {
  ...netflix,
  charges: [charge('2026-04-05', -1499), charge('2026-05-05', -1499), charge('2026-06-05', -1549)],
};

const forecast: Forecast = {
  today: TODAY,
  end: '2026-07-20',
  accounts: [
    {
      id: 'a1',
      institutionName: 'First Platypus Bank',
      name: 'Everyday Checking',
      mask: '0000',
      points: [
        { date: TODAY, balanceCents: 100000 },
        { date: '2026-06-21', balanceCents: 98451 },
      ],
      events: [],
      lowest: { date: '2026-06-21', balanceCents: 98451 },
      undatedSources: 0,
    },
  ],
};

function renderPage(answers: Answers) {
  const seen = stubService({
    'GET /api/plaid/forecast': { status: 200, body: forecast },
    ...answers,
  });
  render(
    <ToastProvider>
      <RecurringPage />
    </ToastProvider>,
  );
  return seen;
}

describe('the recurring page', () => {
  it('shows the monthly totals and the streams by direction, leaving cancelled ones out until asked', async () => {
    renderPage({
      'GET /api/plaid/recurring': { status: 200, body: list([netflix, payroll, gym], 1) },
    });
    const totals = await screen.findByText('Going out');
    const row = (label: string) =>
      within(totals.closest('dl') as HTMLElement).getByText(label).parentElement;
    expect(row('Going out')).toHaveTextContent('$15.49 / mo');
    expect(row('Coming in')).toHaveTextContent('$5,700.00 / mo');
    expect(row('Net')).toHaveTextContent('$5,684.51 / mo');
    expect(row('Needs a look')).toHaveTextContent('1');

    const index = screen.getByRole('region', { name: 'Streams' });
    expect(within(index).getByRole('heading', { name: 'Going out · 1' })).toBeVisible();
    expect(within(index).getByRole('heading', { name: 'Coming in · 1' })).toBeVisible();
    expect(within(index).queryByRole('button', { name: /Harbor Gym/ })).toBeNull();
    await userEvent.click(
      within(index).getByRole('checkbox', { name: 'Show 1 cancelled or gone' }),
    );
    expect(within(index).getByRole('button', { name: /Harbor Gym/ })).toBeVisible();
  });

  it('searches the streams and says when none matches', async () => {
    renderPage({ 'GET /api/plaid/recurring': { status: 200, body: list([netflix, payroll], 1) } });
    const index = await screen.findByRole('region', { name: 'Streams' });
    const search = within(index).getByRole('searchbox', { name: 'Search recurring streams' });
    await userEvent.type(search, 'acme');
    expect(within(index).getByRole('button', { name: /Acme Payroll/ })).toBeVisible();
    expect(within(index).queryByRole('button', { name: /Netflix/ })).toBeNull();
    await userEvent.clear(search);
    await userEvent.type(search, ' zebra ');
    expect(within(index).getByText('No stream matches “zebra”.')).toBeVisible();
  });

  it('loads the selected stream’s charges, and dismisses a flag, then reloads the list', async () => {
    const dismissed = {
      ...netflix,
      flags: [{ key: 'price_increased', severity: 'warn' as const, dismissed: true }],
      dismissedFlags: ['price_increased'],
    };
    const seen = renderPage({
      'GET /api/plaid/recurring': [
        { status: 200, body: list([netflix, payroll], 1) },
        { status: 200, body: list([dismissed, payroll], 0) },
      ],
      'GET /api/plaid/recurring/s-netflix': { status: 200, body: netflixDetail },
      'POST /api/plaid/recurring/s-netflix/dismiss': { status: 200, body: {} },
    });
    expect(
      await screen.findByText('Pick a stream to see its history and what it is doing.'),
    ).toBeVisible();
    await userEvent.click(
      within(screen.getByRole('region', { name: 'Streams' })).getByRole('button', {
        name: /Netflix/,
      }),
    );

    const detail = screen.getByRole('region', { name: 'Netflix' });
    const charges = await within(detail).findAllByText('NETFLIX.COM');
    expect(charges).toHaveLength(3);
    // Newest first; only the charge whose size changed is labelled on the timeline.
    expect(detail.querySelector('.recurring-charge')).toHaveTextContent('Jun 5, 2026');
    expect(detail.querySelectorAll('.timeline-mark-label')).toHaveLength(1);
    expect(detail.querySelector('.timeline-mark-label')).toHaveTextContent('$15.49');

    expect(within(detail).getByText('Price went up')).toBeVisible();
    await userEvent.click(within(detail).getByRole('button', { name: 'Dismiss' }));
    expect(await within(detail).findByRole('button', { name: 'Undo' })).toBeVisible();
    expect(
      seen.find((request) => request.key === 'POST /api/plaid/recurring/s-netflix/dismiss')?.body,
    ).toEqual({ flag: 'price_increased' });
    expect(screen.queryByText('Needs a look')).toBeNull();
    expect(await screen.findByText('Dismissed')).toBeVisible();
  });

  it('says so when the charges of a stream cannot be loaded', async () => {
    renderPage({
      'GET /api/plaid/recurring': { status: 200, body: list([netflix], 1) },
      'GET /api/plaid/recurring/s-netflix': { status: 500, body: { message: 'Database is down' } },
    });
    await userEvent.click(await screen.findByRole('button', { name: /Netflix/ }));
    expect(await screen.findByText('The charges could not be loaded.')).toBeVisible();
  });

  it('tells apart streams of one name on two accounts, and names the dots', async () => {
    const onCard = stream({
      id: 's-netflix-card',
      label: 'Netflix',
      accountId: 'a2',
      accountName: 'Platinum Card',
      accountMask: '0005',
    });
    renderPage({
      'GET /api/plaid/recurring': { status: 200, body: list([netflix, onCard, payroll], 1) },
    });
    const index = await screen.findByRole('region', { name: 'Streams' });
    const rows = within(index).getAllByRole('button', { name: /Netflix/ });
    expect(rows.map((row) => row.textContent)).toEqual([
      'NetflixEveryday Checking ···0000Monthly$15.49',
      'NetflixPlatinum Card ···0005Monthly$15.49',
    ]);
    expect(within(rows[0] as HTMLElement).getByRole('img', { name: 'Worth a look' })).toBeVisible();
    expect(within(index).getByRole('list', { name: 'Dots' })).toHaveTextContent('Worth a look');
    expect(within(index).getByRole('button', { name: /Acme Payroll/ })).not.toHaveTextContent(
      'Checking',
    );
  });
});
