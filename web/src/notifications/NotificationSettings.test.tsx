import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ToastProvider } from '../app/ui/Toast';
import NotificationSettings from './NotificationSettings';
import type { PreferenceRow } from './types';

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });

const ROWS: PreferenceRow[] = (['BANK_ATTENTION', 'BUDGET_WARNING', 'BUDGET_EXCEEDED', 'BILL_DUE', 'MEMBER_JOINED', 'RELEASE_NOTES'] as const).map((kind) => ({
  kind,
  inApp: true,
  email: false,
}));

/** Preferences as stored; a save answers with what was sent, or fails when `failSaves`. */
function service(failSaves: boolean) {
  const saved: PreferenceRow[][] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn((_input: string | URL, init?: RequestInit) => {
      if (init?.method === 'PUT') {
        const rows = (JSON.parse(init.body as string) as { rows: PreferenceRow[] }).rows;
        saved.push(rows);
        return Promise.resolve(failSaves ? json({ message: 'Disk full' }, 507) : json({ rows }));
      }
      return Promise.resolve(json({ rows: ROWS }));
    }),
  );
  return saved;
}

const renderSettings = () =>
  render(
    <ToastProvider>
      <NotificationSettings />
    </ToastProvider>,
  );

describe('notification settings', () => {
  it('turns in-app off: the e-mail switch is disabled with a hint, and every row is saved', async () => {
    const saved = service(false);
    renderSettings();
    const inApp = await screen.findByRole('switch', { name: 'In-app for A bill is due soon' });
    await vi.waitFor(() => {
      expect(inApp).toBeEnabled();
    });
    await userEvent.click(inApp);
    expect(await screen.findByText('Notification settings saved')).toBeVisible();
    expect(inApp).toHaveAttribute('aria-checked', 'false');
    expect(screen.getByRole('switch', { name: 'Email for A bill is due soon' })).toBeDisabled();
    expect(screen.getByText('Turn on In-app to get emails.')).toBeVisible();
    expect(saved).toHaveLength(1);
    expect(saved[0]).toHaveLength(6);
    expect(saved[0]?.find((row) => row.kind === 'BILL_DUE')).toEqual({ kind: 'BILL_DUE', inApp: false, email: false });
  });

  it('puts the switches back when the save fails', async () => {
    service(true);
    renderSettings();
    const email = await screen.findByRole('switch', { name: 'Email for Someone joins the household' });
    await vi.waitFor(() => {
      expect(email).toBeEnabled();
    });
    await userEvent.click(email);
    expect(await screen.findByText("Couldn't complete that")).toBeVisible();
    expect(email).toHaveAttribute('aria-checked', 'false');
    expect(email).toBeEnabled();
  });
});
