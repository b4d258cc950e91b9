// The bank's hosted page in a browser: a new tab stands for the bank-link window. The tab's end
// ("/plaid/complete" on this origin) tells the app through a broadcast channel, and the app keeps
// asking the service for the link session's outcome as it does in the desktop window.

import type { Unlisten } from '../transport';

/** The channel the completion page announces a finished link on (same origin only). */
export const LINK_CHANNEL = 'fenmor-plaid-link';
const COMPLETE = 'plaid/complete';
/** How often an open tab is checked for having been closed by the user. */
const CLOSED_CHECK_MS = 500;

let tab: Window | null = null;
const closedListeners = new Set<() => void>();
let closedTimer: ReturnType<typeof setInterval> | null = null;

function tabGone(): void {
  tab = null;
  if (closedTimer !== null) clearInterval(closedTimer);
  closedTimer = null;
  for (const listener of [...closedListeners]) listener();
}

function watchTab(): void {
  if (closedTimer !== null) clearInterval(closedTimer);
  closedTimer = setInterval(() => {
    if (!tab || tab.closed) tabGone();
  }, CLOSED_CHECK_MS);
}

/** True when the tab shows this app's own completion page (its location is readable then). */
function tabIsComplete(open: Window): boolean {
  try {
    return (
      open.location.origin === window.location.origin &&
      open.location.pathname.startsWith('/plaid/complete')
    );
  } catch {
    // Another origin's page (the bank's): not ours to read.
    return false;
  }
}

/** Opens the hosted page in a new tab. Fails when the browser blocks the tab. */
export function openLinkWindow(url: string): Promise<void> {
  if (!/^https?:\/\//i.test(url)) return Promise.reject(new Error(`Not a web address: ${url}`));
  if (tab && !tab.closed) tab.close();
  // Opened blank first so the bank's page gets no way back to this one.
  const opened = window.open('', '_blank');
  if (!opened) {
    return Promise.reject(
      new Error(
        'The browser blocked the new tab for the bank. Allow pop-ups for Fenmor and try again.',
      ),
    );
  }
  opened.opener = null;
  opened.location.href = url;
  tab = opened;
  watchTab();
  return Promise.resolve();
}

/**
 * Closes the bank's tab, unless it already shows the completion page, which tells the user the
 * outcome and that the tab can be closed.
 */
export function closeLinkWindow(): Promise<void> {
  const open = tab;
  if (open && !open.closed && !tabIsComplete(open)) open.close();
  if (open) tabGone();
  return Promise.resolve();
}

/** Calls `callback` each time the bank's tab has gone, for any reason. */
export function onLinkWindowClosed(callback: () => void): Promise<Unlisten> {
  const listener = () => {
    callback();
  };
  closedListeners.add(listener);
  return Promise.resolve(() => {
    closedListeners.delete(listener);
    return Promise.resolve();
  });
}

/** Calls `callback` whenever a completion page of this app announces a finished link. */
export function onPlaidComplete(callback: () => void): Promise<Unlisten> {
  if (typeof BroadcastChannel === 'undefined') return Promise.resolve(() => Promise.resolve());
  const channel = new BroadcastChannel(LINK_CHANNEL);
  channel.onmessage = (event: MessageEvent) => {
    if (event.data === COMPLETE) callback();
  };
  return Promise.resolve(() => {
    channel.close();
    return Promise.resolve();
  });
}

/** "Open in browser instead": the page is in the browser already; opens it in a new tab again. */
export function openHostedLink(url: string): Promise<void> {
  if (!/^https?:\/\//i.test(url)) return Promise.reject(new Error(`Not a web address: ${url}`));
  window.open(url, '_blank', 'noopener');
  return Promise.resolve();
}

/** Run by the completion page: tells every tab of this app that a link has finished. */
export function announceLinkFinished(): void {
  if (typeof BroadcastChannel === 'undefined') return;
  const channel = new BroadcastChannel(LINK_CHANNEL);
  channel.postMessage(COMPLETE);
  channel.close();
}

/** The completion page is a tab of the app itself: there is no other address to return to. */
export const returnAddress: string | null = null;
