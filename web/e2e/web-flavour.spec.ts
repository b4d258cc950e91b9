// The browser build (web/dist-web) in an ordinary tab, served by the local service from its own
// origin: no shell, no stand-in, the session in the service's cookie, the bank's page in a new tab.
import { createServer, type Server } from 'node:http';
import { expect, test, type BrowserContext, type Page } from '@playwright/test';
import { DEMO_PASSWORD, startWebService, type RunningService } from './support/service';

let service: RunningService | undefined;
test.beforeEach(async () => {
  // Each test starts a service on a database file of its own (demo data, password hashes), signs
  // in and loads several pages: more than the default time on a busy machine.
  test.slow();
  service = await startWebService();
});
test.afterEach(async ({ context }) => {
  // The browser's connections close first: a busy one would hold the service's stop up.
  await context.close();
  await service?.stop();
  service = undefined;
});

function serviceUrl(): string {
  if (!service) throw new Error('The service runs only during a test.');
  return service.url;
}

// In the browser build the bank's page is a new tab.
const WAITING = 'Plaid is open in a new tab. Finish there and this page updates on its own.';

/** Signs the demo owner in on the sign-in page, which leads to the app's start page. */
async function signIn(page: Page) {
  await page.goto(`${serviceUrl()}/`);
  await expect(page).toHaveURL(`${serviceUrl()}/login`);
  await page.getByLabel('Email address').fill('demo@fenmor.local');
  await page.getByLabel('Password', { exact: true }).fill(DEMO_PASSWORD);
  await page.getByRole('button', { name: 'Sign in' }).click();
  await expect(page).toHaveURL(`${serviceUrl()}/`);
  await expect(page.getByRole('button', { name: 'Account menu' })).toBeVisible();
}

/** Signs in, then loads the Accounts page afresh (the session comes from the cookie). */
async function openAccounts(page: Page) {
  await signIn(page);
  await page.goto(`${serviceUrl()}/accounts`);
  await expect(page.getByRole('region', { name: 'First Platypus Bank' })).toBeVisible();
  await expect(page.locator('.accounts-header')).toContainText(
    'Across 17 accounts · 6 institutions',
  );
}

/** Starts a new bank link from the Accounts page; answers the new tab once it shows the bank. */
async function connectInNewTab(page: Page, context: BrowserContext): Promise<Page> {
  await page.getByRole('button', { name: 'Add account', exact: true }).click();
  const opened = context.waitForEvent('page');
  await page.getByRole('menuitem', { name: 'Connect with Plaid' }).click();
  const tab = await opened;
  await tab.waitForURL(`${serviceUrl()}/link/**`);
  await expect(page.getByText(WAITING)).toBeVisible();
  return tab;
}

test('a reload keeps the session, which page scripts cannot read', async ({ page, context }) => {
  await signIn(page);
  // A browser tab draws no window controls.
  await expect(page.getByRole('button', { name: 'Minimize' })).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Close', exact: true })).toHaveCount(0);

  const cookies = await context.cookies(serviceUrl());
  const session = cookies.find((cookie) => cookie.name === 'fenmor_session');
  expect(session).toMatchObject({ httpOnly: true, sameSite: 'Strict', path: '/' });
  expect(await page.evaluate(() => document.cookie)).not.toContain('fenmor_session');
  expect(
    await page.evaluate(() =>
      [localStorage, sessionStorage]
        .flatMap((storage) =>
          Object.keys(storage).map((key) => `${key}=${storage.getItem(key) ?? ''}`),
        )
        .join('\n'),
    ),
  ).not.toContain(session?.value);

  await page.reload();
  await expect(page.getByRole('button', { name: 'Account menu' })).toBeVisible();
  await expect(page).toHaveURL(`${serviceUrl()}/`);
  // A client route loaded afresh is signed in too.
  await page.goto(`${serviceUrl()}/accounts`);
  await expect(page.getByRole('region', { name: 'First Platypus Bank' })).toBeVisible();
  await page.reload();
  await expect(page.getByRole('region', { name: 'First Platypus Bank' })).toBeVisible();
  await expect(page).toHaveURL(`${serviceUrl()}/accounts`);

  // Signing out ends it for good: the next reload asks to sign in.
  await page.getByRole('button', { name: 'Account menu' }).click();
  await page.getByRole('menuitem', { name: 'Sign out' }).click();
  await expect(page).toHaveURL(/\/login/);
  await page.reload();
  await expect(page).toHaveURL(/\/login/);
  await expect(page.getByRole('heading', { name: 'Welcome back' })).toBeVisible();
});

/**
 * A page on another loopback port, as a program there would serve it: it keeps the cookies the
 * browser sends it, has its server plant a session cookie of its own at `path` (another port's
 * answer may set one for 127.0.0.1, which every port shares), has its script try the same at
 * `scriptPaths`, and tries to write with the owner's session.
 */
async function startOtherPort(
  plantedToken: string,
  path: string,
  scriptPaths: string[],
): Promise<{ url: string; received: string[]; stop(): Promise<void> }> {
  const received: string[] = [];
  const server: Server = createServer((request, response) => {
    received.push(request.headers.cookie ?? '');
    response.writeHead(200, {
      'content-type': 'text/html',
      'set-cookie': `fenmor_session=${plantedToken}; Path=${path}; HttpOnly; SameSite=Lax`,
    });
    response.end(`<!doctype html><title>another port</title><script>
      for (const path of ${JSON.stringify(scriptPaths)}) document.cookie = 'fenmor_session=from-a-script; path=' + path;
      const write = (init) =>
        fetch(${JSON.stringify(serviceUrl())} + '/api/plaid/categories', { method: 'POST', credentials: 'include', ...init })
          .then(() => 'sent', () => 'failed');
      Promise.all([
        write({ mode: 'no-cors', headers: { 'content-type': 'text/plain' }, body: '{"name":"Planted from another port"}' }),
        write({ headers: { 'content-type': 'application/json' }, body: '{"name":"Planted from another port"}' }),
      ]).then(() => { document.title = 'done'; });
    </script>`);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  if (!address || typeof address === 'string') throw new Error('no port');
  return {
    url: `http://127.0.0.1:${String(address.port)}/`,
    received,
    stop: () =>
      new Promise((resolve) => {
        server.close(() => {
          resolve();
        });
      }),
  };
}

/** A call to the service from the app's page, as the app makes it: with the page's secret. */
function fromTheApp<T>(page: Page, path: string): Promise<T> {
  return page.evaluate(
    (address) =>
      fetch(address, {
        headers: { 'x-session-secret': localStorage.getItem('fenmor-session-secret') ?? '' },
      }).then((res) => res.json() as Promise<T>),
    path,
  );
}

// The other port's cookie beside the app's (its server at /api, its script at /api/auth; the
// script's try at / cannot replace an HttpOnly cookie), or in its place (its server at /).
const plantings = [
  { where: 'beside it', path: '/api', scriptPaths: ['/api/auth', '/'] },
  { where: 'in its place', path: '/', scriptPaths: [] },
];

for (const planting of plantings) {
  test(`a page on another loopback port can neither act with the session nor replace it (a cookie planted ${planting.where})`, async ({
    page,
    context,
  }) => {
    // The other program's own cookie session (a program outside a browser can sign in so).
    const planted = await fetch(`${serviceUrl()}/api/auth/sign-in/email`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'sec-fetch-site': 'same-origin' },
      body: JSON.stringify({ email: 'member@fenmor.local', password: DEMO_PASSWORD }),
    });
    const plantedToken = planted.headers
      .getSetCookie()
      .map((cookie) => /^fenmor_session=([^;]+)/.exec(cookie)?.[1])
      .find(Boolean);
    expect(plantedToken).toBeTruthy();

    await signIn(page);
    const other = await startOtherPort(plantedToken ?? '', planting.path, planting.scriptPaths);
    try {
      const visit = await context.newPage();
      await visit.goto(other.url);
      await expect(visit).toHaveTitle('done');

      // The browser handed the owner's cookie to the other port; as a bearer token it is worth nothing.
      const stolen = /(?:^|; )fenmor_session=([^;]+)/.exec(other.received[0] ?? '')?.[1];
      expect(stolen).toBeTruthy();
      const asBearer = await fetch(`${serviceUrl()}/api/plaid/categories`, {
        headers: { authorization: `Bearer ${stolen ?? ''}` },
      });
      expect(asBearer.status).toBe(401);
      await visit.close();
      if (planting.path === '/') {
        // The other port's answer did replace the app's cookie: the browser holds only its session.
        const held = (await context.cookies()).filter((cookie) => cookie.name === 'fenmor_session');
        expect(held.map((cookie) => cookie.value)).toEqual([plantedToken]);
      }
      // Planted beside it, the copies stand together until the app's next request, which the
      // service refuses for the two copies (clearing them), whenever the page happens to make it.

      // Either way the app does not take the other session: it asks for a fresh sign-in.
      await page.goto(`${serviceUrl()}/accounts`);
      await expect(page).toHaveURL(/\/login/);
      await signIn(page);
      const session = await fromTheApp<{ user: { email: string } }>(page, '/api/auth/get-session');
      expect(session.user.email).toBe('demo@fenmor.local');
      const cookies = (await context.cookies()).filter((cookie) => cookie.name === 'fenmor_session');
      expect(cookies).toHaveLength(1);
      expect(cookies[0]).toMatchObject({ path: '/', httpOnly: true });

      // Nothing was written with the owner's session from the other port.
      const names = await fromTheApp<string[]>(page, '/api/plaid/categories');
      expect(JSON.stringify(names)).not.toContain('Planted from another port');
    } finally {
      await other.stop();
    }
  });
}

test('a bank linked in a new tab shows on the Accounts page, and the tab says so', async ({
  page,
  context,
}) => {
  await openAccounts(page);

  const tab = await connectInNewTab(page, context);
  await tab.getByRole('radio', { name: 'Summit Card Co.' }).check();
  await tab.getByRole('button', { name: 'Connect' }).click();

  // The tab ends on the app's own completion page, which gives the outcome and stays open.
  await tab.waitForURL(`${serviceUrl()}/plaid/complete?status=linked`);
  await expect(tab.getByRole('heading', { name: 'Bank connected' })).toBeVisible();
  await expect(tab.getByText('You can close this tab and return to Fenmor.')).toBeVisible();
  await expect(tab.getByRole('link', { name: 'Return to Fenmor' })).toHaveCount(0);

  await expect(page.locator('.toast', { hasText: 'Bank linked' })).toBeVisible();
  await expect(page.getByRole('region', { name: 'Summit Card Co.', exact: true })).toContainText(
    'Summit Rewards Card',
  );
  await expect(page.locator('.accounts-header')).toContainText(
    'Across 18 accounts · 7 institutions',
  );
  await expect(page.getByText(WAITING)).toBeHidden();
  expect(tab.isClosed()).toBe(false);
});

test('a bank link that fails in the new tab is reported in both tabs', async ({
  page,
  context,
}) => {
  await openAccounts(page);
  const tab = await connectInNewTab(page, context);
  await tab.getByRole('button', { name: 'Fail' }).click();

  await tab.waitForURL(`${serviceUrl()}/plaid/complete?status=failed`);
  await expect(tab.getByRole('heading', { name: 'Bank not connected' })).toBeVisible();
  await expect(
    tab.getByText(
      "The bank connection didn't finish. You can close this tab and try again in Fenmor.",
    ),
  ).toBeVisible();

  await expect(page.locator('.toast', { hasText: 'Bank link failed' })).toBeVisible();
  await expect(page.getByText(WAITING)).toBeHidden();
  await expect(page.locator('.accounts-header')).toContainText(
    'Across 17 accounts · 6 institutions',
  );
});

test('the report preview draws in the browser build, its frame not blocked by the policy', async ({
  page,
}) => {
  const refused: string[] = [];
  page.on('console', (message) => {
    if (/Content Security Policy/i.test(message.text())) refused.push(message.text());
  });
  await signIn(page);
  await page.goto(`${serviceUrl()}/reports`);
  await expect(page.getByRole('heading', { name: 'Reports', level: 1 })).toBeVisible();
  const viewer = await page.evaluate(() => navigator.pdfViewerEnabled);
  if (viewer) {
    const frame = page.locator('iframe.report-frame');
    await expect(frame).toBeVisible({ timeout: 30_000 });
    // A refused frame is replaced by the browser's error page; an admitted one stays at its address.
    await expect
      .poll(() => page.frames().some((frame) => frame.url().startsWith('blob:')), {
        timeout: 30_000,
      })
      .toBe(true);
  } else {
    await expect(page.locator('canvas.report-page').first()).toBeVisible({ timeout: 30_000 });
  }
  await expect(page.getByRole('link', { name: 'Download PDF' })).toHaveAttribute('href', /^blob:/);
  expect(refused).toEqual([]);
});

test("the dashboard's accounts card is styled on a fresh load", async ({ page }) => {
  await signIn(page);
  await page.reload();
  const card = page.getByRole('region', { name: 'Accounts' });
  const dot = card.locator('.acct-dot').first();
  await expect(dot).toBeVisible({ timeout: 30_000 });
  const style = await dot.evaluate((element) => {
    const computed = getComputedStyle(element);
    return {
      width: computed.width,
      radius: computed.borderRadius,
      background: computed.backgroundColor,
    };
  });
  expect(style.width).toBe('8px');
  expect(style.radius).not.toBe('0px');
  expect(style.background).not.toBe('rgba(0, 0, 0, 0)');
  // An institution's name stays on one line beside its account count.
  const name = card.locator('.accounts-card-institution').first();
  expect(await name.evaluate((element) => getComputedStyle(element).whiteSpace)).toBe('nowrap');
});
