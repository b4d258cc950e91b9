import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { addDays, localDay } from '../src/days.js';
import { DAY, MINUTE, sessionOf, testClock } from './auth-helpers.js';
import { startService, type RunningService } from './helpers.js';
import { api, itemNamed, listItems, transactionCounts } from './money-helpers.js';

const clock = testClock(Date.parse('2025-06-20T10:00:00Z'));
let service: RunningService;
let owner: string;

beforeAll(async () => {
  service = await startService({ now: clock.now });
  owner = await sessionOf(service, 'demo@fenmor.local');
});
afterAll(async () => {
  await service.close();
});

interface LinkToken {
  linkToken: string;
  hostedLinkUrl: string;
}

async function newLink(): Promise<LinkToken> {
  const res = await api<LinkToken>(service, owner, 'POST', '/api/plaid/link-token', { hosted: true });
  expect(res.status).toBe(200);
  return res.body;
}

async function relink(itemId: string, accountSelection: boolean): Promise<LinkToken> {
  const res = await api<LinkToken>(service, owner, 'POST', `/api/plaid/items/${itemId}/link-token`, { accountSelection, hosted: true });
  expect(res.status).toBe(200);
  return res.body;
}

async function sessionStatus(token: string): Promise<string> {
  const res = await api<{ status: string }>(service, owner, 'GET', `/api/plaid/link-sessions/${token}`);
  expect(res.status).toBe(200);
  return res.body.status;
}

/** Submits the hosted page's form as a browser would, without following the redirect. */
function submit(url: string, fields: Array<[string, string]>) {
  return fetch(url, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams(fields).toString(),
    redirect: 'manual',
  });
}

/** The label text of each control of a kind on a page, in order. */
function labels(html: string, type: 'radio' | 'checkbox'): string[] {
  const ids = [...html.matchAll(new RegExp(`<input type="${type}" id="([^"]+)"`, 'g'))].map((match) => match[1]!);
  return ids.map((id) => {
    const label = new RegExp(`<label for="${id}">([^<]*)</label>`).exec(html);
    if (!label) throw new Error(`The ${type} ${id} has no label.`);
    return label[1]!;
  });
}

describe('new bank link over the hosted page', () => {
  it('links the chosen institution with the ticked accounts and 90 days of history', async () => {
    const link = await newLink();
    expect(link.hostedLinkUrl).toBe(`${service.url}/link/${link.linkToken}`);
    expect(await sessionStatus(link.linkToken)).toBe('open');

    const page = await fetch(link.hostedLinkUrl);
    expect(page.status).toBe(200);
    expect(page.headers.get('content-type')).toMatch(/^text\/html/);
    const html = await page.text();
    expect(html).toContain('<title>Connect a bank</title>');
    expect(labels(html, 'radio')).toEqual(['Ridgeline Bank', 'Harbor Federal Credit Union', 'Summit Card Co.']);
    expect(labels(html, 'checkbox')).toEqual([
      'Everyday Checking',
      'High-Yield Savings',
      'Share Checking',
      'Auto Loan',
      'Summit Rewards Card',
    ]);
    expect(html.match(/<input type="checkbox"[^>]* checked/g)).toHaveLength(5);
    expect(html).toMatch(/<button type="submit" name="action" value="connect"[^>]*>Connect<\/button>/);
    expect(html).toMatch(/<button type="submit" name="action" value="fail"[^>]*>Fail<\/button>/);

    // Harbor with only its loan ticked; a box of another institution is ignored.
    const res = await submit(link.hostedLinkUrl, [
      ['institution', 'harbor'],
      ['account', 'ridgeline:0'],
      ['account', 'harbor:1'],
      ['action', 'connect'],
    ]);
    expect(res.status).toBe(303);
    const location = res.headers.get('location')!;
    expect(location).toBe(`${service.url}/plaid/complete`);
    const complete = await fetch(location);
    const completeHtml = await complete.text();
    expect(completeHtml).toContain('<h1>Bank connected</h1>');
    expect(completeHtml).toContain('You can close this tab and return to Fenmor.');
    expect(completeHtml).toContain('<a class="button primary" href="fenmor://plaid/complete">Return to Fenmor</a>');

    expect(await sessionStatus(link.linkToken)).toBe('linked');
    const items = await listItems(service, owner);
    const harbor = items.at(-1)!;
    expect(harbor).toMatchObject({
      institutionName: 'Harbor Federal Credit Union',
      status: 'ACTIVE',
      consentExpiresAt: new Date(clock.now() + 365 * DAY).toISOString(),
      newAccountsAvailable: false,
      accountCount: 1,
      lastSyncedAt: new Date(clock.now()).toISOString(),
      accounts: [{ name: 'Auto Loan', type: 'loan', subtype: 'auto' }],
    });
    const first = service.app.db
      .prepare('SELECT MIN(date) FROM transactions WHERE account_id = ?')
      .pluck()
      .get(harbor.accounts[0]!.id) as string;
    expect(first >= addDays(localDay(clock.now()), -89)).toBe(true);
    expect(transactionCounts(service, [harbor.accounts[0]!.id])[0]).toBeGreaterThanOrEqual(3);

    // The token worked once: the page and the form now refuse it and store nothing.
    expect((await fetch(link.hostedLinkUrl)).status).toBe(410);
    const again = await submit(link.hostedLinkUrl, [['institution', 'summit'], ['account', 'summit:0'], ['action', 'connect']]);
    expect(again.status).toBe(410);
    expect(await again.text()).toContain('This link has already been used.');
    expect(await listItems(service, owner)).toHaveLength(items.length);
  });

  it('ends as "failed" on Fail, and stores nothing', async () => {
    const before = (await listItems(service, owner)).length;
    const link = await newLink();
    const res = await submit(link.hostedLinkUrl, [['institution', 'ridgeline'], ['action', 'fail']]);
    expect(res.status).toBe(303);
    const location = res.headers.get('location')!;
    expect(location).toBe(`${service.url}/plaid/complete?status=failed`);
    expect(await sessionStatus(link.linkToken)).toBe('failed');
    // The completion page tells the truth, and still hands control back to the application.
    const html = await (await fetch(location)).text();
    expect(html).toContain('<h1>Bank not connected</h1>');
    expect(html).not.toContain('Bank connected');
    expect(html).toContain('href="fenmor://plaid/complete"');
    expect(await listItems(service, owner)).toHaveLength(before);
  });

  it('keeps the page open with a message when no account is ticked', async () => {
    const link = await newLink();
    const res = await submit(link.hostedLinkUrl, [['institution', 'ridgeline'], ['action', 'connect']]);
    expect(res.status).toBe(400);
    expect(await res.text()).toContain('Choose at least one account to share.');
    expect(await sessionStatus(link.linkToken)).toBe('open');
  });

  it('refuses unknown and expired tokens; an expired session reads "failed"', async () => {
    const before = (await listItems(service, owner)).length;
    const unknown = await fetch(`${service.url}/link/link-local-nothing-here`);
    expect(unknown.status).toBe(404);
    expect(await unknown.text()).toContain('<h1>This link isn&#39;t valid.</h1>');

    const link = await newLink();
    clock.advance(30 * MINUTE);
    expect(await sessionStatus(link.linkToken)).toBe('failed');
    expect((await fetch(link.hostedLinkUrl)).status).toBe(410);
    const late = await submit(link.hostedLinkUrl, [['institution', 'ridgeline'], ['account', 'ridgeline:0'], ['action', 'connect']]);
    expect(late.status).toBe(410);
    expect(await listItems(service, owner)).toHaveLength(before);
  });
});

describe('relink over the hosted page', () => {
  it('without account selection repairs the login and keeps the new accounts on offer', async () => {
    const herringbone = await itemNamed(service, owner, 'Herringbone Bank');
    expect(herringbone.newAccountsAvailable).toBe(true);
    const link = await relink(herringbone.id, false);
    expect(await (await fetch(link.hostedLinkUrl)).text()).not.toContain('Herringbone Savings');
    expect((await submit(link.hostedLinkUrl, [['action', 'connect']])).status).toBe(303);
    expect(await sessionStatus(link.linkToken)).toBe('linked');
    expect(await itemNamed(service, owner, 'Herringbone Bank')).toMatchObject({ status: 'ACTIVE', newAccountsAvailable: true, accountCount: 2 });
    // "Add accounts" still offers them.
    const again = await relink(herringbone.id, true);
    expect(await (await fetch(again.hostedLinkUrl)).text()).toContain('Herringbone Savings');
  });

  it('with account selection adds the newly offered account and clears the flag', async () => {
    const herringbone = await itemNamed(service, owner, 'Herringbone Bank');
    expect(herringbone.newAccountsAvailable).toBe(true);
    const link = await relink(herringbone.id, true);

    const html = await (await fetch(link.hostedLinkUrl)).text();
    expect(html).toContain('<title>Connect a bank</title>');
    expect(html).toContain('Herringbone Bank');
    expect(html).toContain('Herringbone Savings');
    expect((await submit(link.hostedLinkUrl, [['action', 'connect']])).status).toBe(303);

    expect(await sessionStatus(link.linkToken)).toBe('linked');
    const after = await itemNamed(service, owner, 'Herringbone Bank');
    expect(after).toMatchObject({
      status: 'ACTIVE',
      newAccountsAvailable: false,
      accountCount: 3,
      consentExpiresAt: new Date(clock.now() + 365 * DAY).toISOString(),
    });
    const savings = after.accounts[2]!;
    expect(savings).toEqual({
      id: expect.any(String),
      name: 'Herringbone Savings',
      mask: '5151',
      type: 'depository',
      subtype: 'savings',
      currentCents: 1500000,
      availableCents: null,
      interestRateBps: null,
    });
    expect(transactionCounts(service, [savings.id])[0]).toBeGreaterThan(0);

    // Nothing more is on offer: another account-selection relink adds nothing.
    const second = await relink(herringbone.id, true);
    expect(await (await fetch(second.hostedLinkUrl)).text()).toContain('There are no new accounts to add.');
    await submit(second.hostedLinkUrl, [['action', 'connect']]);
    expect((await itemNamed(service, owner, 'Herringbone Bank')).accountCount).toBe(3);
  });

  it('repairs a login that needed signing in again, so it syncs', async () => {
    const tartan = await itemNamed(service, owner, 'Tartan Credit Union');
    expect((await api(service, owner, 'POST', `/api/plaid/items/${tartan.id}/sync`)).status).toBe(409);
    const link = await relink(tartan.id, false);
    expect((await submit(link.hostedLinkUrl, [['action', 'connect']])).status).toBe(303);
    expect(await itemNamed(service, owner, 'Tartan Credit Union')).toMatchObject({ status: 'ACTIVE', accountCount: 1 });
    expect(await api(service, owner, 'POST', `/api/plaid/items/${tartan.id}/sync`)).toEqual({ status: 200, body: {} });
  });

  it('escapes what it shows from stored data', async () => {
    const herringbone = await itemNamed(service, owner, 'Herringbone Bank');
    service.app.db
      .prepare(`UPDATE plaid_items SET institution_name = ?, available_accounts = ? WHERE id = ?`)
      .run(
        'Bank <img src=x onerror=alert(1)> & "Co"',
        JSON.stringify([{ name: '<script>x</script>', type: 'depository', subtype: 'savings', mask: '1', currentCents: 1, availableCents: null, interestRateBps: null }]),
        herringbone.id,
      );
    const link = await relink(herringbone.id, true);
    const html = await (await fetch(link.hostedLinkUrl)).text();
    expect(html).toContain('Bank &lt;img src=x onerror=alert(1)&gt; &amp; &quot;Co&quot;');
    expect(html).toContain('&lt;script&gt;x&lt;/script&gt;');
    expect(html).not.toContain('<img');
    expect(html).not.toContain('<script>');
  });
});

describe('completion address', () => {
  it('is the client page when the client has a web origin', async () => {
    const web = await startService({ env: { FENMOR_CLIENT_ORIGIN: 'http://127.0.0.1:4200' } });
    try {
      const token = await sessionOf(web, 'demo@fenmor.local');
      const { body } = await api<LinkToken>(web, token, 'POST', '/api/plaid/link-token', { hosted: true });
      const res = await submit(body.hostedLinkUrl, [['action', 'fail']]);
      expect(res.status).toBe(303);
      expect(res.headers.get('location')).toBe('http://127.0.0.1:4200/plaid/complete?status=failed');
    } finally {
      await web.close();
    }
  });
});
