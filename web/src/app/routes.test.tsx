import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { OfflineError } from '../api';
import { SessionStore, type SessionUser } from '../auth';
import { installFakeShell } from '../test/fakeShell';
import { handleMenuAction } from './frame/AppFrame';
import { createRoutes } from './routes';

const dana: SessionUser = {
  id: 'u-dana',
  name: 'Dana Demo',
  email: 'demo@fenmor.local',
  image: null,
  role: 'user',
  twoFactorEnabled: false,
  emailVerified: true,
  impersonatedBy: null,
};

const household = (viewerRole = 'OWNER') => ({
  householdId: 'h1',
  name: 'The Demo Household',
  viewerRole,
  viewerUserId: dana.id,
  members: [],
  invites: [],
});

type Answer = { status: number; body?: unknown };

/** The service as these tests need it: a table of answers by method and path. */
function stubService(answers: Record<string, Answer>) {
  const seen: string[] = [];
  const fetchMock = vi.fn((input: string | URL, init?: RequestInit) => {
    const key = `${init?.method ?? 'GET'} ${new URL(input).pathname}`;
    seen.push(key);
    const answer = answers[key] ?? { status: 404, body: { message: 'Not found' } };
    return Promise.resolve(
      new Response(answer.body === undefined ? null : JSON.stringify(answer.body), {
        status: answer.status,
        headers: { 'content-type': 'application/json' },
      }),
    );
  });
  vi.stubGlobal('fetch', fetchMock);
  return seen;
}

/** The session check, answering whatever `current` says at the time. */
function sessionOf(first: SessionUser | null | 'offline' | 'pending') {
  let current = first;
  const check = vi.fn(() => {
    if (current === 'offline') return Promise.reject(new OfflineError());
    if (current === 'pending') return new Promise<SessionUser | null>(() => undefined);
    return Promise.resolve(current);
  });
  return {
    store: new SessionStore(check),
    check,
    set(next: SessionUser | null | 'offline') {
      current = next;
    },
  };
}

function renderApp(
  path: string | string[],
  session: SessionUser | null | 'offline' | 'pending' = dana,
  answers: Record<string, Answer> = { 'GET /api/household': { status: 200, body: household() } },
) {
  const seen = stubService(answers);
  const fake = sessionOf(session);
  const entries = Array.isArray(path) ? path : [path];
  const router = createMemoryRouter(createRoutes(fake.store), {
    initialEntries: entries,
    initialIndex: entries.length - 1,
  });
  render(<RouterProvider router={router} />);
  return { router, session: fake, seen };
}

const mainArea = () => screen.findByTestId('main');
const pathOf = (router: ReturnType<typeof createMemoryRouter>) => router.state.location.pathname;

afterEach(() => {
  window.dispatchEvent(new Event('online'));
});

describe('session gate', () => {
  it('shows the connection screen while the session is checked', async () => {
    renderApp('/accounts', 'pending');
    expect(await screen.findByTestId('connection')).toHaveAttribute('data-state', 'connecting');
    expect(screen.getByText('Establishing a connection…')).toBeVisible();
    expect(screen.getByText('Your workspace.')).toBeVisible();
    expect(screen.queryByTestId('main')).toBeNull();
  });

  it('shows the offline screen when the service cannot be reached', async () => {
    renderApp('/accounts', 'offline');
    expect(await screen.findByText('Next attempt in 2 seconds')).toBeVisible();
    expect(screen.getByTestId('connection')).toHaveAttribute('data-state', 'offline');
    expect(screen.getByText('We can’t reach')).toBeVisible();
  });

  it('replaces the page with the sign-in page without a session', async () => {
    const { router } = renderApp('/accounts', null);
    await vi.waitFor(() => {
      expect(pathOf(router)).toBe('/login');
    });
    expect(router.state.historyAction).toBe('REPLACE');
  });

  it('opens the frame for a signed-in user', async () => {
    renderApp('/accounts/42');
    expect(await mainArea()).toHaveAttribute('data-path', '/accounts/42');
    expect(await screen.findByRole('button', { name: 'The Demo Household' })).toBeVisible();
  });
});

describe('routes', () => {
  it.each([
    ['/profile', '/settings/profile'],
    ['/settings', '/settings/profile'],
  ])('%s is replaced by %s', async (path, target) => {
    const { router } = renderApp(['/accounts', path]);
    await vi.waitFor(() => {
      expect(pathOf(router)).toBe(target);
    });
    expect(router.state.historyAction).toBe('REPLACE');
    expect(await screen.findByRole('heading', { name: 'Settings' })).toBeVisible();
    await act(() => router.navigate(-1));
    expect(pathOf(router)).toBe('/accounts');
  });

  it('shows the settings tabs, the current one marked, inside a writable container', async () => {
    renderApp('/settings/household', { ...dana });
    const tabs = within(await screen.findByRole('navigation', { name: 'Settings' }));
    expect(tabs.getAllByRole('link').map((l) => [l.textContent, l.getAttribute('href')])).toEqual([
      ['Profile', '/settings/profile'],
      ['Household', '/settings/household'],
      ['Notifications', '/settings/notifications'],
    ]);
    expect(tabs.getByRole('link', { name: 'Household' })).toHaveAttribute('aria-current', 'page');
    expect(
      screen.getByRole('heading', { name: 'Settings' }).closest('[data-writable]'),
    ).not.toBeNull();
  });

  it.each(['/no/such/page', '/settings/nothing', '/accounts/42'])(
    'shows "Page not found" inside the frame at %s, with the way home',
    async (path) => {
      const { router } = renderApp(path);
      const main = await mainArea();
      expect(main).toHaveAttribute('data-path', path);
      expect(within(main).getByRole('heading', { level: 1, name: 'Page not found' })).toBeVisible();
      expect(within(main).getByText('This page does not exist.')).toBeVisible();
      expect(screen.getByRole('navigation')).toBeVisible();
      await userEvent.click(within(main).getByRole('link', { name: 'Go to Fenmor' }));
      expect(pathOf(router)).toBe('/');
    },
  );

  it.each([
    [{ role: 'user', twoFactorEnabled: true }, 'Page not found', 'Go to Fenmor', '/'],
    [
      { role: 'admin', twoFactorEnabled: false },
      'Two-factor authentication required',
      'Set up two-factor authentication',
      '/settings/profile',
    ],
  ])('the admin guard turns away %j', async (who, title, link, href) => {
    renderApp('/admin/users', { ...dana, ...who });
    expect(await screen.findByRole('heading', { name: title })).toBeVisible();
    expect(screen.getByRole('link', { name: link })).toHaveAttribute('href', href);
    expect(screen.queryByTestId('admin-console')).toBeNull();
  });

  it('lets an admin with two-factor authentication into the console, with window controls and a way back', async () => {
    installFakeShell();
    document.documentElement.setAttribute('data-os', 'windows');
    const { router } = renderApp('/admin', { ...dana, role: 'admin', twoFactorEnabled: true });
    const area = await screen.findByTestId('admin-console');
    // The console itself arrives as its own chunk.
    expect(await within(area).findByRole('navigation', { name: 'Admin navigation' })).toBeVisible();
    for (const name of ['Minimize', 'Maximize', 'Close']) {
      expect(within(area).getByRole('button', { name })).toBeVisible();
    }
    expect(within(area).getByRole('switch', { name: 'Switch to dark mode' })).toBeVisible();
    await userEvent.click(within(area).getByRole('link', { name: 'Back to app' }));
    expect(pathOf(router)).toBe('/');
  });
});

describe('navigation', () => {
  it('marks the current link, Dashboard only on "/"', async () => {
    const { router } = renderApp('/');
    const nav = within(await screen.findByRole('navigation', { name: 'Main navigation' }));
    const current = () => nav.getAllByRole('link').filter((l) => l.hasAttribute('aria-current'));
    expect(current().map((l) => l.textContent)).toEqual(['Dashboard']);
    await act(() => router.navigate('/settings/notifications'));
    expect(current().map((l) => l.textContent)).toEqual(['Settings']);
    expect(nav.getAllByRole('heading').map((h) => h.textContent)).toEqual([
      'Overview',
      'Money',
      'Plan',
      'Manage',
    ]);
  });

  it('the narrow-window toggle closes on Escape, giving the focus back, and on a route change', async () => {
    const { router } = renderApp('/');
    const toggle = await screen.findByRole('button', { name: 'Open navigation' });
    await userEvent.click(toggle);
    expect(toggle).toHaveAttribute('aria-expanded', 'true');
    expect(toggle).toHaveAccessibleName('Close navigation');
    screen.getByRole('link', { name: 'Budgets' }).focus();

    await userEvent.keyboard('{Escape}');
    expect(toggle).toHaveAttribute('aria-expanded', 'false');
    expect(toggle).toHaveFocus();

    await userEvent.click(toggle);
    await userEvent.click(screen.getByRole('link', { name: 'Budgets' }));
    expect(pathOf(router)).toBe('/budgets');
    // The page arrives as its own chunk; the frame shows the new route once it has.
    await vi.waitFor(() => {
      expect(toggle).toHaveAttribute('aria-expanded', 'false');
      expect(toggle).toHaveFocus();
    });
  });
});

describe('header', () => {
  it('the theme button names the other theme and switches to it', async () => {
    renderApp('/');
    await userEvent.click(await screen.findByRole('button', { name: 'Switch to dark mode' }));
    expect(document.documentElement).toHaveAttribute('data-theme', 'dark');
    expect(localStorage.getItem('fenmor-theme')).toBe('dark');
    await userEvent.click(screen.getByRole('button', { name: 'Switch to light mode' }));
    expect(document.documentElement).toHaveAttribute('data-theme', 'light');
  });

  it('the household menu offers the current household and its settings', async () => {
    const { router } = renderApp('/');
    const switcher = await screen.findByRole('button', { name: 'The Demo Household' });
    expect(switcher).toHaveAttribute('aria-haspopup', 'menu');
    await userEvent.click(switcher);
    const menu = screen.getByRole('menu', { name: 'Households' });
    expect(within(menu).getByRole('menuitemradio', { name: 'The Demo Household' })).toHaveAttribute(
      'aria-checked',
      'true',
    );
    await userEvent.click(within(menu).getByRole('menuitem', { name: 'Household settings' }));
    expect(pathOf(router)).toBe('/settings/household');
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it.each([
    ['user', ['Profile', 'Help', 'Report a problem', 'Sign out']],
    ['admin', ['Profile', 'Admin', 'Help', 'Report a problem', 'Sign out']],
  ])('the account menu of a %s', async (role, entries) => {
    const fake = installFakeShell({ 'opener.open_url': () => Promise.resolve(null) });
    renderApp('/', { ...dana, role, twoFactorEnabled: true });
    const button = await screen.findByRole('button', { name: 'Account menu' });
    expect(button).toHaveTextContent('DD');
    await userEvent.click(button);
    expect(button).toHaveAttribute('aria-expanded', 'true');
    const menu = screen.getByRole('menu');
    expect(menu).toHaveTextContent('Dana Demo');
    expect(menu).toHaveTextContent('demo@fenmor.local');
    expect(
      within(menu)
        .getAllByRole('menuitem')
        .map((i) => i.textContent),
    ).toEqual(entries);
    expect(within(menu).getByRole('menuitem', { name: 'Profile' })).toHaveFocus();

    // Escape closes it and gives the focus back; arrows move between entries.
    await userEvent.keyboard('{ArrowUp}');
    expect(within(menu).getByRole('menuitem', { name: 'Sign out' })).toHaveFocus();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(button).toHaveFocus();

    for (const name of ['Help', 'Report a problem']) {
      await userEvent.click(button);
      await userEvent.click(screen.getByRole('menuitem', { name }));
    }
    await vi.waitFor(() => {
      expect(fake.shell.invoke.mock.calls.filter(([cmd]) => cmd === 'opener.open_url')).toEqual([
        ['opener.open_url', { url: 'https://fenmor.app/' }],
        ['opener.open_url', { url: 'mailto:support@fenmor.app' }],
      ]);
    });

    // A press outside closes it.
    await userEvent.click(button);
    await userEvent.click(await mainArea());
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('signs out from the account menu to the sign-in page', async () => {
    const { router, session, seen } = renderApp('/accounts', dana, {
      'GET /api/household': { status: 200, body: household() },
      'POST /api/auth/sign-out': { status: 200, body: {} },
    });
    await userEvent.click(await screen.findByRole('button', { name: 'Account menu' }));
    session.set(null);
    await userEvent.click(screen.getByRole('menuitem', { name: 'Sign out' }));
    await vi.waitFor(() => {
      expect(pathOf(router)).toBe('/login');
    });
    expect(seen).toContain('POST /api/auth/sign-out');
  });

  it.each([
    ['windows', ['Minimize', 'Restore', 'Close']],
    ['mac', []],
  ])('window controls on data-os %s', async (os, names) => {
    document.documentElement.setAttribute('data-os', os);
    let maximized = true;
    const fake = installFakeShell({
      'window.is_maximized': () => Promise.resolve(maximized),
      'window.minimize': () => Promise.resolve(null),
      'window.toggle_maximize': () => Promise.resolve(null),
      'window.close': () => Promise.resolve(null),
    });
    renderApp('/');
    await mainArea();
    const group = () =>
      screen
        .queryAllByRole('button')
        .filter((b) => b.closest('.window-controls'))
        .map((b) => b.getAttribute('aria-label'));
    await vi.waitFor(() => {
      expect(group()).toEqual(names);
    });
    if (os !== 'windows') return;

    // The label follows the window: resized and no longer maximised.
    maximized = false;
    act(() => {
      fake.emit('window.resized', null);
    });
    await vi.waitFor(() => {
      expect(group()).toEqual(['Minimize', 'Maximize', 'Close']);
    });
    for (const name of ['Minimize', 'Maximize', 'Close']) {
      await userEvent.click(screen.getByRole('button', { name }));
    }
    await vi.waitFor(() => {
      expect(
        fake.shell.invoke.mock.calls
          .map(([cmd]) => cmd)
          .filter((c) => c !== 'window.is_maximized' && c.startsWith('window.')),
      ).toEqual(['window.minimize', 'window.toggle_maximize', 'window.close']);
    });
  });
});

describe('banners', () => {
  it('a view-only member gets the banner and a read-only area', async () => {
    renderApp('/', dana, { 'GET /api/household': { status: 200, body: household('VIEWER') } });
    expect(await screen.findByText('You have view-only access to this household.')).toBeVisible();
    expect((await mainArea()).querySelector('.read-only-area')).toHaveAttribute('data-readonly');
  });

  it('a household that fails to load leaves no switcher and no banner, and holds writes back', async () => {
    const { seen } = renderApp('/', dana, {
      'GET /api/household': { status: 500, body: { message: 'Down' } },
    });
    const main = await mainArea();
    const loads = () => seen.filter((line) => line === 'GET /api/household').length;
    await vi.waitFor(() => {
      expect(loads()).toBeGreaterThan(0);
    });
    // Once the failure is in, the window's return loads the household again.
    const before = loads();
    await vi.waitFor(() => {
      window.dispatchEvent(new Event('focus'));
      expect(loads()).toBeGreaterThan(before);
    });
    expect(screen.queryByRole('button', { name: /Household/ })).toBeNull();
    expect(screen.queryByText('You have view-only access to this household.')).toBeNull();
    // Nobody knows whether this member may write: the read-only rule holds meanwhile.
    expect(main.querySelector('.read-only-area')).toHaveAttribute('data-readonly');
  });

  it('the offline banner probes the service on "Retry"', async () => {
    const { seen } = renderApp('/');
    await mainArea();
    act(() => {
      window.dispatchEvent(new Event('offline'));
    });
    expect(
      screen.getByText("You're offline. Changes will not save until Fenmor reconnects."),
    ).toBeVisible();
    await userEvent.click(screen.getByRole('button', { name: 'Retry' }));
    await vi.waitFor(() => {
      expect(screen.queryByText(/You're offline/)).toBeNull();
    });
    expect(seen).toContain('GET /api/health');
  });

  it.each([
    ['waiting at start', () => Promise.resolve('2.4.0'), '2.4.0'],
    ['announced later', () => Promise.resolve(null), '2.5.0'],
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
    ['after a failed question', () => Promise.reject('no updater'), '2.5.0'],
  ])('the update banner shows an update %s', async (_, pending, version) => {
    const fake = installFakeShell({
      pending_update: pending,
      install_update: () => Promise.resolve(null),
    });
    renderApp('/');
    await mainArea();
    await vi.waitFor(() => {
      expect(fake.subscriptions.some((s) => s.event === 'update-ready')).toBe(true);
    });
    if (version === '2.5.0') {
      await act(async () => {
        await new Promise((resolve) => setTimeout(resolve, 0));
      });
      expect(screen.queryByText(/is ready\./)).toBeNull();
      act(() => {
        fake.emit('update-ready', { version: '2.5.0' });
      });
    }
    expect(await screen.findByText(`Fenmor ${version} is ready.`)).toBeVisible();
    await userEvent.click(screen.getByRole('button', { name: 'Restart to update' }));
    await vi.waitFor(() => {
      expect(fake.shell.invoke.mock.calls.map(([cmd]) => cmd)).toContain('install_update');
    });
  });

  it('the impersonation bar reports a failed "Stop" and stays', async () => {
    const { seen } = renderApp(
      '/',
      { ...dana, impersonatedBy: 'u-admin' },
      {
        'GET /api/household': { status: 200, body: household() },
        'POST /api/auth/admin/stop-impersonating': {
          status: 403,
          body: { message: 'Not allowed.' },
        },
      },
    );
    expect(await screen.findByText('Viewing as demo@fenmor.local · read-only')).toBeVisible();
    await userEvent.click(screen.getByRole('button', { name: 'Stop' }));
    expect(
      await screen.findByText('Viewing as demo@fenmor.local · read-only · Not allowed.'),
    ).toBeVisible();
    expect(seen).toContain('POST /api/auth/admin/stop-impersonating');
  });
});

describe('an account in no household', () => {
  it('sees its page and can sign out', async () => {
    const { router, session } = renderApp('/', dana, {
      'GET /api/household': {
        status: 403,
        body: { message: 'You are not a member of a household.' },
      },
      'POST /api/auth/sign-out': { status: 200, body: {} },
    });
    expect(
      await screen.findByRole('heading', { name: 'This account is not in a household' }),
    ).toBeVisible();
    expect(screen.queryByTestId('main')).toBeNull();
    session.set(null);
    await userEvent.click(screen.getByRole('button', { name: 'Sign out' }));
    await vi.waitFor(() => {
      expect(pathOf(router)).toBe('/login');
    });
  });
});

describe('native menu', () => {
  it.each([
    [{ action: 'navigate', to: '/debts' }, 'navigate'],
    [{ action: 'toggle-theme' }, 'theme'],
    [{ action: 'reload' }, 'reload'],
    [{ action: 'something-new' }, 'reload'],
  ])('%j: %s', (action, effect) => {
    const navigate = vi.fn();
    const reload = vi.fn();
    handleMenuAction(action as never, navigate, reload);
    expect(navigate.mock.calls).toEqual(effect === 'navigate' ? [['/debts']] : []);
    expect(reload).toHaveBeenCalledTimes(effect === 'reload' ? 1 : 0);
    expect(document.documentElement.getAttribute('data-theme')).toBe(
      effect === 'theme' ? 'dark' : null,
    );
  });

  it('is followed only while the frame is shown', async () => {
    const fake = installFakeShell();
    const { router, session } = renderApp('/', dana, {
      'GET /api/household': { status: 200, body: household() },
      'POST /api/auth/sign-out': { status: 200, body: {} },
    });
    await vi.waitFor(() => {
      expect(fake.subscriptions.filter((s) => s.event === 'menu')).toHaveLength(1);
    });
    act(() => {
      fake.emit('menu', { action: 'navigate', to: '/settings/household' });
    });
    expect(pathOf(router)).toBe('/settings/household');

    // Signing out leaves the frame: the subscription goes, and the sign-in page ignores the menu.
    session.set(null);
    await userEvent.click(screen.getByRole('button', { name: 'Account menu' }));
    await userEvent.click(screen.getByRole('menuitem', { name: 'Sign out' }));
    await vi.waitFor(() => {
      expect(pathOf(router)).toBe('/login');
    });
    const [menu] = fake.subscriptions.filter((s) => s.event === 'menu');
    await vi.waitFor(() => {
      expect(menu?.unlisten).toHaveBeenCalledOnce();
    });
    act(() => {
      fake.emit('menu', { action: 'navigate', to: '/settings/household' });
    });
    expect(pathOf(router)).toBe('/login');
    expect(fake.subscriptions.filter((s) => s.event === 'menu')).toHaveLength(1);
  });
});
