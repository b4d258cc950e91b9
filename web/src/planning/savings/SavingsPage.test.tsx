import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ToastProvider } from '../../app/ui/Toast';
import SavingsPage from './SavingsPage';
import type { Goal, Savings } from './types';

const goal = (id: string, name: string, position: number, allocatedCents: number): Goal => ({
  id,
  name,
  targetCents: 100_000,
  targetDate: null,
  position,
  allocatedCents,
  remainingCents: 100_000 - allocatedCents,
  complete: allocatedCents === 100_000,
  requiredMonthlyCents: null,
  projectedDate: null,
  onTrack: null,
});

const start: Savings = {
  today: '2027-02-10',
  poolCents: 150_000,
  accounts: [
    {
      id: 's',
      name: 'Savings',
      mask: '1111',
      subtype: 'savings',
      currentCents: 150_000,
      inPool: true,
    },
  ],
  goals: [goal('a', 'Roof', 0, 100_000), goal('b', 'Car', 1, 50_000), goal('c', 'Trip', 2, 0)],
  allocatedCents: 150_000,
  unallocatedCents: 0,
  observedMonthlyCents: 20_000,
  historyDays: 90,
};

const json = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });

/** The service: GET answers `start`; every write waits until the test answers it. */
function service() {
  const writes: Array<{
    method: string;
    path: string;
    body: unknown;
    answer: (r: Response) => void;
  }> = [];
  vi.stubGlobal(
    'fetch',
    vi.fn((input: string | URL, init?: RequestInit) => {
      const url = new URL(input);
      const method = init?.method ?? 'GET';
      if (method === 'GET') return Promise.resolve(json(start));
      return new Promise<Response>((resolve) => {
        writes.push({
          method,
          path: url.pathname,
          body: init?.body ? JSON.parse(init.body as string) : undefined,
          answer: resolve,
        });
      });
    }),
  );
  return writes;
}

type Writes = ReturnType<typeof service>;

/** The write at `index`, which must have been sent. */
function sent(writes: Writes, index: number) {
  const write = writes[index];
  if (!write) throw new Error(`No write ${String(index)} was sent.`);
  return write;
}

const order = () =>
  within(screen.getByRole('list', { name: 'Goals' }))
    .getAllByRole('heading')
    .map((heading) => heading.textContent);

async function renderPage() {
  render(
    <ToastProvider>
      <SavingsPage />
    </ToastProvider>,
  );
  await screen.findByRole('list', { name: 'Goals' });
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('moving a goal', () => {
  it('shows the new order at once, ignores moves while it saves, and puts the order back when the save fails', async () => {
    const writes = service();
    await renderPage();
    expect(screen.getByRole('button', { name: 'Move Roof up' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Move Trip down' })).toBeDisabled();

    await userEvent.click(screen.getByRole('button', { name: 'Move Trip up' }));
    expect(order()).toEqual(['Roof', 'Trip', 'Car']);
    expect(writes.map((w) => [w.method, w.path, w.body])).toEqual([
      ['PUT', '/api/plaid/savings/goals/order', { ids: ['a', 'c', 'b'] }],
    ]);
    // A second move while the first is on its way is ignored.
    await userEvent.click(screen.getByRole('button', { name: 'Move Roof down' }));
    expect(writes).toHaveLength(1);
    expect(order()).toEqual(['Roof', 'Trip', 'Car']);

    sent(writes, 0).answer(json({ message: 'Database is busy' }, 500));
    expect(await screen.findByText("Couldn't complete that")).toBeInTheDocument();
    expect(order()).toEqual(['Roof', 'Car', 'Trip']);
  });

  it('takes the service answer as the new state when the save succeeds', async () => {
    const writes = service();
    await renderPage();
    await userEvent.click(screen.getByRole('button', { name: 'Move Car up' }));
    const answered: Savings = {
      ...start,
      goals: [goal('b', 'Car', 0, 100_000), goal('a', 'Roof', 1, 50_000), goal('c', 'Trip', 2, 0)],
    };
    sent(writes, 0).answer(json(answered));
    expect(await screen.findByText('Order saved')).toBeInTheDocument();
    expect(order()).toEqual(['Car', 'Roof', 'Trip']);
    expect(
      within(screen.getByRole('listitem', { name: 'Car' })).getByText('Funded'),
    ).toBeInTheDocument();
  });
});

describe('the goal dialog', () => {
  it('checks its fields, stays open when the save fails and closes when it succeeds', async () => {
    const writes = service();
    await renderPage();
    await userEvent.click(screen.getByRole('button', { name: '+ Add goal' }));
    const dialog = screen.getByRole('dialog', { name: 'New goal' });
    expect(within(dialog).getByLabelText('Name')).toHaveFocus();

    await userEvent.click(within(dialog).getByRole('button', { name: 'Add goal' }));
    expect(within(dialog).getByText('Give the goal a name.')).toBeInTheDocument();
    await userEvent.type(within(dialog).getByLabelText('Name'), 'Boat');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Add goal' }));
    expect(within(dialog).getByText('Enter a target above zero.')).toBeInTheDocument();
    expect(writes).toHaveLength(0);

    await userEvent.type(within(dialog).getByLabelText('Target'), '12500.50');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Add goal' }));
    expect(sent(writes, 0).body).toEqual({
      name: 'Boat',
      targetCents: 1_250_050,
      targetDate: null,
    });
    expect(within(dialog).getByRole('button', { name: 'Saving…' })).toBeDisabled();
    sent(writes, 0).answer(json({ message: 'Nope' }, 400));
    expect(await screen.findByText("Couldn't complete that")).toBeInTheDocument();
    expect(screen.getByRole('dialog', { name: 'New goal' })).toBeInTheDocument();

    await userEvent.click(within(dialog).getByRole('button', { name: 'Add goal' }));
    sent(writes, 1).answer(json({ ...start, goals: [...start.goals, goal('d', 'Boat', 3, 0)] }));
    expect(await screen.findByText('Goal saved')).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(order()).toEqual(['Roof', 'Car', 'Trip', 'Boat']);
  });
});

describe('deleting a goal', () => {
  it('cannot be confirmed while another savings write runs, and closes once the goal is gone', async () => {
    const writes = service();
    await renderPage();
    await userEvent.click(screen.getByRole('button', { name: 'Move Trip up' }));
    await userEvent.click(screen.getByRole('button', { name: 'Actions for Car' }));
    await userEvent.click(screen.getByRole('menuitem', { name: 'Delete' }));
    const dialog = screen.getByRole('dialog', { name: 'Delete Car?' });
    expect(within(dialog).getByRole('button', { name: 'Deleting…' })).toBeDisabled();

    sent(writes, 0).answer(json({ ...start, goals: [start.goals[0], start.goals[2], start.goals[1]] }));
    await userEvent.click(await within(dialog).findByRole('button', { name: 'Delete' }));
    expect(sent(writes, 1)).toMatchObject({ method: 'DELETE', path: '/api/plaid/savings/goals/b' });
    expect(screen.getByRole('dialog', { name: 'Delete Car?' })).toBeInTheDocument();
    sent(writes, 1).answer(json({ ...start, goals: [start.goals[0], start.goals[2]] }));
    expect(await screen.findByText('Goal deleted')).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(order()).toEqual(['Roof', 'Trip']);
  });
});
