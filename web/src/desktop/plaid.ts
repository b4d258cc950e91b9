// The bank-link window and the ways a finished bank link reaches the page.

import { BuiltinCommand, BuiltinEvent, invoke, listen, type Unlisten } from './transport';

const SCHEME_PREFIX = 'fenmor://';

/** True when `url`, after removing a leading "fenmor://", begins with "plaid/complete". */
export function isLinkCompletionUrl(url: string): boolean {
  const path = url.startsWith(SCHEME_PREFIX) ? url.slice(SCHEME_PREFIX.length) : url;
  return path.startsWith('plaid/complete');
}

/** True when the list holds a link-completion URL; a missing list counts as empty. */
export function hasLinkCompletionUrl(urls: unknown): boolean {
  return Array.isArray(urls) && urls.some((u) => typeof u === 'string' && isLinkCompletionUrl(u));
}

/** Opens the bank-link window on `url`; completes once the window exists. */
export async function openLinkWindow(url: string): Promise<void> {
  await invoke('open_link_window', { url });
}

export async function closeLinkWindow(): Promise<void> {
  await invoke('close_link_window');
}

/** Calls `callback` each time the bank-link window has gone, for any reason. */
export function onLinkWindowClosed(callback: () => void): Promise<Unlisten> {
  return listen('plaid-link-closed', () => {
    callback();
  });
}

/**
 * Calls `callback` when a bank link finishes: at once when the app was opened with a
 * link-completion URL, then for each such deep link handed to the running app and each
 * `plaid-link-complete` from the bank-link window. Completes with one operation that removes both
 * subscriptions.
 */
export async function onPlaidComplete(callback: () => void): Promise<Unlisten> {
  if (hasLinkCompletionUrl(await invoke(BuiltinCommand.deepLinkGetCurrent))) callback();

  const subscriptions = await Promise.allSettled([
    listen(BuiltinEvent.deepLinkNewUrl, ({ payload }) => {
      if (hasLinkCompletionUrl(payload)) callback();
    }),
    listen('plaid-link-complete', () => {
      callback();
    }),
  ]);

  const unlistens: Unlisten[] = [];
  let failure: { reason: unknown } | undefined;
  for (const s of subscriptions) {
    if (s.status === 'fulfilled') unlistens.push(s.value);
    else failure ??= { reason: s.reason };
  }
  const unlistenAll = async () => {
    await Promise.all(unlistens.map((unlisten) => unlisten()));
  };
  if (failure) {
    // Leave nothing behind when only one half came up.
    await unlistenAll().catch(() => undefined);
    throw failure.reason;
  }
  return unlistenAll;
}

/** Opens Plaid's hosted Link page in the system browser. */
export async function openHostedLink(url: string): Promise<void> {
  await invoke(BuiltinCommand.openerOpenUrl, { url });
}

/** Where the completion page in the system browser hands a finished link back to the app. */
export const returnAddress: string | null = `${SCHEME_PREFIX}plaid/complete`;

/** Run by the completion page: sends the browser to the app's own address, once. */
export function announceLinkFinished(): void {
  window.location.assign(`${SCHEME_PREFIX}plaid/complete`);
}
