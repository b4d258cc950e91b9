import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ToastProvider } from '../app/ui/Toast';
import type { FeedHandlers } from './feed';
import { NotificationBell } from './NotificationBell';
import { NotificationsProvider, useNotifications } from './NotificationsProvider';
import type { AppNotification } from './types';

const feed = vi.hoisted(() => ({ handlers: null as FeedHandlers | null, closed: 0 }));
vi.mock('./feed', () => ({
  openFeed: (handlers: FeedHandlers) => {
    feed.handlers = handlers;
    return () => {
      feed.closed += 1;
    };
  },
}));
const shown = vi.hoisted(() => [] as Array<[string, string]>);
vi.mock('../desktop/bridge', async (original) => ({
  ...(await original<typeof import('../desktop/bridge')>()),
  fire: (name: string, call: (module: unknown) => Promise<unknown>) => {
    if (name === 'notify') void call({ notify: (title: string, body: string) => Promise.resolve(void shown.push([title, body])) });
  },
}));

const note = (n: number, extra: Partial<AppNotification> = {}): AppNotification => ({
  id: `n-${String(n)}`,
  kind: 'BUDGET_WARNING',
  title: `Title ${String(n)}`,
  body: `Body ${String(n)}`,
  createdAt: new Date(Date.now() - n * 60_000).toISOString(),
  readAt: null,
  ...extra,
});

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });

/** A service holding `items`, newest first; it records the writes. */
function service(items: AppNotification[]) {
  const writes: Array<{ path: string; body: unknown }> = [];
  let lists = 0;
  vi.stubGlobal(
    'fetch',
    vi.fn((input: string | URL, init?: RequestInit) => {
      const url = new URL(input);
      if (init?.method === 'POST') {
        writes.push({ path: url.pathname, body: init.body ? JSON.parse(init.body as string) : undefined });
        return Promise.resolve(json({}));
      }
      lists += 1;
      const limit = Number(url.searchParams.get('limit') ?? 20);
      return Promise.resolve(
        json({ items: items.slice(0, limit), unreadCount: items.filter((item) => item.readAt === null).length, nextCursor: null, counts: {} }),
      );
    }),
  );
  return { writes, lists: () => lists };
}

/** The feed's handlers, once the provider opened it. */
function live(): FeedHandlers {
  if (!feed.handlers) throw new Error('The feed is not open.');
  return feed.handlers;
}

/** The bell's polite announcement of the unread count. */
const announcer = () => document.querySelector('.notification-bell [role="status"]');

function Version() {
  return <output aria-label="version">{useNotifications().version}</output>;
}

function renderBell() {
  render(
    <ToastProvider>
      <MemoryRouter>
        <NotificationsProvider>
          <NotificationBell />
          <Version />
        </NotificationsProvider>
      </MemoryRouter>
    </ToastProvider>,
  );
}

let focused = true;
beforeEach(() => {
  focused = true;
  vi.spyOn(document, 'hasFocus').mockImplementation(() => focused);
  shown.length = 0;
  feed.handlers = null;
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the bell', () => {
  it('shows "9+" for twelve unread, at most ten rows, and an announced count', async () => {
    service(Array.from({ length: 12 }, (_, i) => note(i + 1)));
    renderBell();
    const bell = await screen.findByRole('button', { name: 'Notifications, 12 unread' });
    expect(bell).toHaveTextContent('9+');
    expect(announcer()).toHaveTextContent('12 unread notifications');
    expect(announcer()).toHaveAttribute('aria-live', 'polite');
    await userEvent.click(bell);
    const panel = screen.getByRole('dialog', { name: 'Notifications' });
    expect(within(panel).getAllByRole('listitem')).toHaveLength(10);
    expect(within(panel).getByRole('link', { name: 'View all notifications' })).toHaveAttribute('href', '/notifications');
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(bell).toHaveFocus();
  });

  it('marks all read at once and tells the service', async () => {
    const { writes } = service([note(1), note(2, { readAt: '2026-01-01T00:00:00Z' })]);
    renderBell();
    await userEvent.click(await screen.findByRole('button', { name: 'Notifications, 1 unread' }));
    await userEvent.click(screen.getByRole('button', { name: 'Mark all read' }));
    expect(screen.getByRole('button', { name: 'Notifications, 0 unread' })).not.toHaveTextContent(/\d/);
    expect(writes).toEqual([{ path: '/api/notifications/read-all', body: undefined }]);
    expect(screen.queryByRole('button', { name: 'Mark all read' })).toBeNull();
  });

  it('opens a row with detail in the drawer, marking it read, and renders its markdown without raw HTML', async () => {
    const { writes } = service([
      note(1, { kind: 'RELEASE_NOTES', detail: { markdown: '## New\n\nSee [the notes](https://fenmor.app/r) **now**.\n\n<script>window.hacked = 1</script>\n\n<img src=x onerror="window.hacked = 2">', link: 'https://fenmor.app/r' } }),
    ]);
    renderBell();
    const bell = await screen.findByRole('button', { name: 'Notifications, 1 unread' });
    await userEvent.click(bell);
    await userEvent.click(screen.getByRole('button', { name: /Title 1/ }));
    const drawer = await screen.findByRole('dialog', { name: 'Title 1' });
    expect(within(drawer).getByRole('heading', { name: 'New' })).toBeVisible();
    expect(within(drawer).getByRole('link', { name: 'the notes' })).toHaveAttribute('href', 'https://fenmor.app/r');
    expect(drawer.querySelector('script, img')).toBeNull();
    expect(drawer).not.toHaveTextContent('window.hacked');
    expect((window as { hacked?: number }).hacked).toBeUndefined();
    expect(within(drawer).getByRole('button', { name: 'Open link' })).toBeVisible();
    expect(writes).toEqual([{ path: '/api/notifications/read', body: { ids: ['n-1'] } }]);
    expect(bell).toHaveAccessibleName('Notifications, 0 unread');
  });
});

describe('the live feed', () => {
  it('adds a new notification once, and shows a desktop notice only while the window is not focused', async () => {
    service([note(5)]);
    renderBell();
    await screen.findByRole('button', { name: 'Notifications, 1 unread' });
    await vi.waitFor(() => {
      expect(feed.handlers).not.toBeNull();
    });
    act(() => {
      live().onNotification(note(1));
    });
    expect(screen.getByRole('button', { name: 'Notifications, 2 unread' })).toBeVisible();
    expect(shown).toEqual([]);

    focused = false;
    act(() => {
      live().onNotification(note(0));
      live().onNotification(note(0));
      live().onNotification(note(1));
    });
    expect(screen.getByRole('button', { name: 'Notifications, 3 unread' })).toBeVisible();
    expect(shown).toEqual([['Title 0', 'Body 0']]);
    expect(announcer()).toHaveTextContent('3 unread notifications');
    expect(screen.getByLabelText('version')).toHaveTextContent('2');
  });

  it('a reload asked before a live notification arrived does not take it back', async () => {
    const items = [note(1)];
    service(items);
    renderBell();
    await screen.findByRole('button', { name: 'Notifications, 1 unread' });
    await vi.waitFor(() => {
      expect(feed.handlers).not.toBeNull();
    });
    // The connection's reload is answered only after the service has stored, and the feed has
    // brought, a new notification.
    const answered = vi.mocked(fetch).getMockImplementation();
    if (!answered) throw new Error('The service is not stubbed.');
    let release: () => void = () => undefined;
    const gate = new Promise<void>((done) => {
      release = done;
    });
    vi.mocked(fetch).mockImplementationOnce(async (...args) => {
      const stale = await answered(...args);
      await gate;
      return stale;
    });
    act(() => {
      live().onConnect();
    });
    const fresh = note(0);
    items.unshift(fresh);
    act(() => {
      live().onNotification(fresh);
    });
    expect(screen.getByRole('button', { name: 'Notifications, 2 unread' })).toBeVisible();
    release();
    await vi.waitFor(() => {
      expect(vi.mocked(fetch).mock.calls.length).toBeGreaterThan(2);
    });
    expect(await screen.findByRole('button', { name: 'Notifications, 2 unread' })).toBeVisible();
  });

  it('reloads on a payload without a title and on every connection, the first one included', async () => {
    const calls = service([note(1)]);
    renderBell();
    await screen.findByRole('button', { name: 'Notifications, 1 unread' });
    await vi.waitFor(() => {
      expect(feed.handlers).not.toBeNull();
    });
    const before = calls.lists();
    act(() => {
      live().onConnect();
    });
    expect(calls.lists()).toBe(before + 1);
    act(() => {
      live().onConnect();
    });
    expect(calls.lists()).toBe(before + 2);
    act(() => {
      live().onNotification({});
    });
    expect(calls.lists()).toBe(before + 3);
    await vi.waitFor(() => {
      expect(screen.getByLabelText('version')).toHaveTextContent('1');
    });
  });
});
