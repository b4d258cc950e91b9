// The one module in the client that knows how the desktop shell is reached.
//
// The shell injects `window.__FENMOR__` into the main window's page before any page script
// runs. In a plain browser a test double with the same shape is installed there before the app
// loads. The global is looked up on every call, never cached at import time, so whichever object
// is in place when a call is made is the one that answers it.

/** An event delivered by the shell to a subscribed handler. */
export interface ShellEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export type ShellEventHandler = (event: ShellEvent) => void;

/** Removes a subscription at the shell. */
export type Unlisten = () => Promise<void>;

/** What the shell (or its test double) puts on `window.__FENMOR__`. */
export interface FenmorShell {
  /** Resolves with the command's JSON result (null when it has none); rejects with a string. */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /**
   * Subscribes to `event`, optionally only as delivered to the window labelled `target`.
   * Resolves once the subscription is in place at the shell.
   */
  listen(event: string, handler: ShellEventHandler, target?: string): Promise<Unlisten>;
}

declare global {
  interface Window {
    __FENMOR__?: FenmorShell;
  }
}

export const SHELL_UNAVAILABLE = 'desktop shell not available';

/** Wire names of the shell's built-in operations. */
export const BuiltinCommand = {
  emit: 'event.emit',
  emitTo: 'event.emit_to',
  windowMinimize: 'window.minimize',
  windowToggleMaximize: 'window.toggle_maximize',
  windowClose: 'window.close',
  windowIsMaximized: 'window.is_maximized',
  windowStartDragging: 'window.start_dragging',
  windowSetTheme: 'window.set_theme',
  deepLinkGetCurrent: 'deep_link.get_current',
  openerOpenUrl: 'opener.open_url',
  notificationIsPermissionGranted: 'notification.is_permission_granted',
} as const;

/** Names of the events the shell's built-in facilities send. */
export const BuiltinEvent = {
  windowResized: 'window.resized',
  deepLinkNewUrl: 'deep-link.new-url',
} as const;

function shell(): FenmorShell | undefined {
  return typeof window === 'undefined' ? undefined : window.__FENMOR__;
}

function unavailable<T>(): Promise<T> {
  // The shell rejects with plain strings; the missing shell does the same so callers see one shape.
  // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
  return Promise.reject(SHELL_UNAVAILABLE);
}

/** True when the page runs inside the desktop shell (or a double of it). */
export function isDesktopShell(): boolean {
  return shell() !== undefined;
}

/** Calls a shell command or built-in operation. */
export function invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown> {
  const s = shell();
  if (!s) return unavailable();
  return args === undefined ? s.invoke(cmd) : s.invoke(cmd, args);
}

/** Subscribes to a shell event; resolves with the function that removes the subscription. */
export function listen(
  event: string,
  handler: ShellEventHandler,
  target?: string,
): Promise<Unlisten> {
  const s = shell();
  if (!s) return unavailable();
  return target === undefined ? s.listen(event, handler) : s.listen(event, handler, target);
}

/** The text of a rejection: shell rejections are strings already; anything else is described. */
export function rejectionText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}
