import { createHash } from 'node:crypto';
import { escapeHtml } from './html.js';
import type { AccountTemplate, SampleInstitution } from './institutions.js';

/**
 * The pages of the hosted bank-link flow: a small dialog-sized page (about 460 by 720 pixels)
 * that plays the bank's side of a link, its error page, and the completion page.
 */

const STYLE = `
  *, *::before, *::after { box-sizing: border-box; }
  html, body { margin: 0; }
  body {
    font: 15px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", sans-serif;
    color: #17212b; background: #e9edf1; min-height: 100vh; display: flex; justify-content: center;
  }
  main {
    width: 100%; max-width: 460px; min-height: 100vh; background: #fff; padding: 24px 28px;
    display: flex; flex-direction: column; box-shadow: 0 0 0 1px #d9dfe5;
  }
  .brand { display: flex; align-items: center; gap: 10px; color: #4f5d6b; font-size: 13px; }
  .brand-mark {
    width: 30px; height: 30px; border-radius: 8px; background: #0f766e; color: #fff;
    display: grid; place-items: center; font-weight: 700; font-size: 15px;
  }
  h1 { font-size: 22px; line-height: 1.25; margin: 22px 0 6px; }
  .lede { color: #4f5d6b; margin: 0 0 18px; }
  h2 { font-size: 15px; font-weight: 600; margin: 18px 0 8px; }
  form { display: flex; flex-direction: column; flex: 1; }
  fieldset { border: 0; margin: 0; padding: 0; min-width: 0; }
  legend { font-weight: 600; padding: 0; margin-bottom: 10px; }
  .institution { border: 1px solid #d3dae1; border-radius: 10px; padding: 12px 14px; margin-bottom: 10px; }
  .institution:focus-within { border-color: #0f766e; box-shadow: 0 0 0 2px #0f766e33; }
  .institution > label { font-weight: 600; cursor: pointer; }
  .institution > input { margin: 0 10px 0 0; accent-color: #0f766e; }
  .accounts { display: none; margin: 10px 0 2px 24px; }
  .accounts legend { font-weight: 500; font-size: 13px; color: #4f5d6b; margin-bottom: 6px; }
  .institution > input:checked ~ .accounts { display: block; }
  .account { display: flex; align-items: baseline; gap: 8px; padding: 4px 0; }
  .account input { accent-color: #0f766e; }
  .account label { cursor: pointer; }
  .info { color: #6b7885; font-size: 13px; margin-left: auto; white-space: nowrap; }
  ul.accounts-list { list-style: none; padding: 0; margin: 0 0 10px; border: 1px solid #d3dae1; border-radius: 10px; }
  ul.accounts-list li { display: flex; gap: 8px; padding: 10px 14px; }
  ul.accounts-list li + li { border-top: 1px solid #e5e9ed; }
  .error { color: #b42318; background: #fef3f2; border-radius: 8px; padding: 8px 12px; margin: 0 0 14px; }
  .actions { margin-top: auto; padding-top: 20px; display: flex; flex-direction: column; gap: 10px; }
  button, .button {
    font: inherit; font-weight: 600; border-radius: 8px; padding: 11px 16px; cursor: pointer;
    text-align: center; text-decoration: none; border: 1px solid transparent;
  }
  .primary { background: #0f766e; color: #fff; }
  .primary:hover { background: #0b5f59; }
  .secondary { background: #fff; color: #17212b; border-color: #c5cdd5; }
  .secondary:hover { background: #f4f6f8; }
  button:focus-visible, .button:focus-visible, input:focus-visible { outline: 2px solid #0f766e; outline-offset: 2px; }
  .fine { color: #6b7885; font-size: 12px; text-align: center; margin: 14px 0 0; }
  .center { text-align: center; margin-top: 18vh; }
`;

function page(title: string, body: string, head = ''): string {
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)}</title>
<style>${STYLE}</style>
${head}</head>
<body>
<main>
<div class="brand"><span class="brand-mark" aria-hidden="true">F</span><span>Fenmor · secure bank connection</span></div>
${body}
</main>
</body>
</html>
`;
}

export const LINK_PAGE_TITLE = 'Connect a bank';

function subtypeLabel(template: AccountTemplate): string {
  const kind = template.subtype ?? template.type;
  const text = kind.charAt(0).toUpperCase() + kind.slice(1);
  return template.mask ? `${text} ···${template.mask}` : text;
}

function errorLine(error: string | undefined): string {
  return error ? `<p class="error" role="alert">${escapeHtml(error)}</p>\n` : '';
}

const ACTIONS = `<div class="actions">
  <button type="submit" name="action" value="connect" class="primary">Connect</button>
  <button type="submit" name="action" value="fail" class="secondary" formnovalidate>Fail</button>
</div>
<p class="fine">A local stand-in for your bank's sign-in: nothing leaves this computer.</p>`;

/**
 * The page of a new link: one radio button per institution, under the chosen one its accounts
 * as check boxes (all ticked at first), and the buttons "Connect" and "Fail".
 */
export function newLinkPage(
  action: string,
  institutions: readonly SampleInstitution[],
  options: { chosen?: string; error?: string } = {},
): string {
  const chosen = options.chosen && institutions.some((i) => i.key === options.chosen) ? options.chosen : institutions[0]?.key;
  const blocks = institutions
    .map((institution) => {
      const radioId = `institution-${institution.key}`;
      const accounts = institution.accounts
        .map((template, index) => {
          const id = `account-${institution.key}-${index}`;
          return `      <div class="account">
        <input type="checkbox" id="${escapeHtml(id)}" name="account" value="${escapeHtml(`${institution.key}:${index}`)}" checked aria-describedby="${escapeHtml(id)}-info">
        <label for="${escapeHtml(id)}">${escapeHtml(template.name)}</label>
        <span class="info" id="${escapeHtml(id)}-info">${escapeHtml(subtypeLabel(template))}</span>
      </div>`;
        })
        .join('\n');
      return `  <div class="institution">
    <input type="radio" id="${escapeHtml(radioId)}" name="institution" value="${escapeHtml(institution.key)}"${institution.key === chosen ? ' checked' : ''}>
    <label for="${escapeHtml(radioId)}">${escapeHtml(institution.name)}</label>
    <fieldset class="accounts">
      <legend>Accounts at ${escapeHtml(institution.name)} to share</legend>
${accounts}
    </fieldset>
  </div>`;
    })
    .join('\n');
  return page(
    LINK_PAGE_TITLE,
    `<h1>${LINK_PAGE_TITLE}</h1>
<p class="lede">Choose your bank and the accounts Fenmor may read.</p>
${errorLine(options.error)}<form method="post" action="${escapeHtml(action)}">
<fieldset>
  <legend>Your bank</legend>
${blocks}
</fieldset>
${ACTIONS}
</form>`,
  );
}

/** The page of a relink: the institution, the accounts it will add (with account selection), "Connect" and "Fail". */
export function relinkPage(
  action: string,
  institutionName: string,
  accountSelection: boolean,
  newAccounts: readonly AccountTemplate[],
): string {
  let accounts = '';
  if (accountSelection) {
    accounts =
      newAccounts.length === 0
        ? '<p>There are no new accounts to add.</p>\n'
        : `<h2 id="new-accounts">These accounts will be added:</h2>
<ul class="accounts-list" aria-labelledby="new-accounts">
${newAccounts
  .map((template) => `  <li><span>${escapeHtml(template.name)}</span><span class="info">${escapeHtml(subtypeLabel(template))}</span></li>`)
  .join('\n')}
</ul>
`;
  }
  const lede = accountSelection
    ? `Share the new accounts at ${escapeHtml(institutionName)} with Fenmor.`
    : `Sign in to ${escapeHtml(institutionName)} again so Fenmor can keep your accounts up to date.`;
  return page(
    LINK_PAGE_TITLE,
    `<h1>${LINK_PAGE_TITLE}</h1>
<p class="lede"><strong>${escapeHtml(institutionName)}</strong></p>
<p>${lede}</p>
${accounts}<form method="post" action="${escapeHtml(action)}">
${ACTIONS}
</form>`,
  );
}

/** Shown for an unknown, used or expired link. */
export function linkErrorPage(heading: string, text: string): string {
  return page(
    'Link unavailable',
    `<div class="center">
<h1>${escapeHtml(heading)}</h1>
<p class="lede">${escapeHtml(text)}</p>
</div>`,
  );
}

/** Where the completion page sends the browser: back to the desktop application. */
export const APP_COMPLETE_URL = 'fenmor://plaid/complete';

const COMPLETE_SCRIPT = `location.href = ${JSON.stringify(APP_COMPLETE_URL)};`;

/** The content-security-policy source that allows exactly the completion page's script. */
export const COMPLETE_SCRIPT_SOURCE = `'sha256-${createHash('sha256').update(COMPLETE_SCRIPT).digest('base64')}'`;

/**
 * The end of a link in a browser: says how it ended and hands control back to the application
 * (which reads the outcome from the link session).
 */
export function completePage(status: 'linked' | 'failed' = 'linked'): string {
  const [heading, text] =
    status === 'failed'
      ? ['Bank not connected', "The bank connection didn't finish. You can close this tab and try again in Fenmor."]
      : ['Bank connected', 'You can close this tab and return to Fenmor.'];
  return page(
    heading,
    `<div class="center">
<h1>${heading}</h1>
<p class="lede">${escapeHtml(text)}</p>
<a class="button primary" href="${escapeHtml(APP_COMPLETE_URL)}">Return to Fenmor</a>
</div>`,
    `<script>${COMPLETE_SCRIPT}</script>\n`,
  );
}
