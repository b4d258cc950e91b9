// A stand-in for the desktop shell in a plain browser (development server, browser end-to-end
// tests). It gives `window.__FENMOR__` the shell's shape, answers the commands the client uses
// much as the shell does, records every call and lets a test send shell events through
// `window.__FENMOR_DOUBLE__`.
//
// `installBrowserShell` refers to nothing outside its own body, so a browser test can also pass
// the function itself to the page before the app loads (for example Playwright's
// `page.addInitScript(installBrowserShell, options)`).

import type { FenmorShell, ShellEventHandler, Unlisten } from './transport';

export interface ShellCall {
  cmd: string;
  args: Record<string, unknown>;
}

/** Answers one command; a thrown or rejected value rejects the call. */
export type ShellAnswer = (args: Record<string, unknown>) => unknown;

export interface ShellDouble {
  /** Every call made to the shell, in order; subscriptions appear as "event.listen"/"event.unlisten". */
  calls: ShellCall[];
  /** URLs `deep_link.get_current` reports (null: none). */
  currentUrls: string[] | null;
  /** Sends a shell event to the page, to every window (no `target`) or to the one labelled `target`. */
  emit(event: string, payload?: unknown, target?: string): void;
  /** Replaces the answer to `cmd`. */
  answer(cmd: string, fn: ShellAnswer): void;
}

export interface BrowserShellOptions {
  /** Session token the credential store starts with. */
  token?: string | null;
  /** URLs the app was "launched" with. */
  currentUrls?: string[] | null;
}

declare global {
  interface Window {
    __FENMOR_DOUBLE__?: ShellDouble;
  }
}

/**
 * Installs the double when no shell is present and returns it. Calling it again returns the
 * double already installed; with the real shell in place it changes nothing and returns null.
 */
export function installBrowserShell(options: BrowserShellOptions = {}): ShellDouble | null {
  if (window.__FENMOR_DOUBLE__) return window.__FENMOR_DOUBLE__;
  if (window.__FENMOR__) return null;

  // The page is the main window's; events sent to another window never reach it.
  const PAGE_WINDOW = 'main';

  // Kept in memory only: nothing of the session goes to the browser's storage.
  let token: string | null = options.token ?? null;
  let maximized = false;
  let linkWindowOpen = false;
  let nextId = 1;
  const listeners = new Map<
    number,
    { event: string; target?: string; handler: ShellEventHandler }
  >();

  const fail = (text: string): never => {
    // The shell rejects with plain strings.
    // eslint-disable-next-line @typescript-eslint/only-throw-error
    throw text;
  };
  const stringArg = (cmd: string, args: Record<string, unknown>, key: string): string => {
    const value = args[key];
    if (value === undefined || value === null) fail(`command ${cmd} missing required key ${key}`);
    if (typeof value !== 'string') {
      fail(`invalid args \`${key}\` for command \`${cmd}\`: expected a string`);
    }
    return value as string;
  };
  const later = (fn: () => void) => {
    setTimeout(fn, 0);
  };

  const double: ShellDouble = {
    calls: [],
    currentUrls: options.currentUrls ?? null,
    emit(event, payload = null, target) {
      if (target !== undefined && target !== PAGE_WINDOW) return;
      for (const [id, l] of [...listeners]) {
        if (l.event !== event) continue;
        if (target !== undefined && l.target !== undefined && l.target !== target) continue;
        l.handler({ event, id, payload });
      }
    },
    answer(cmd, fn) {
      answers.set(cmd, fn);
    },
  };

  const answers = new Map<string, ShellAnswer>([
    ['read_session_token', () => token],
    [
      'write_session_token',
      (args) => {
        token = stringArg('write_session_token', args, 'token');
        return null;
      },
    ],
    [
      'clear_session_token',
      () => {
        token = null;
        return null;
      },
    ],
    [
      'set_theme_icon',
      (args) => {
        stringArg('set_theme_icon', args, 'theme');
        return null;
      },
    ],
    [
      'open_link_window',
      (args) => {
        const url = stringArg('open_link_window', args, 'url');
        if (!URL.canParse(url)) fail('relative URL without a base');
        linkWindowOpen = true;
        return null;
      },
    ],
    [
      'close_link_window',
      () => {
        if (linkWindowOpen) {
          linkWindowOpen = false;
          later(() => {
            double.emit('plaid-link-closed', null, PAGE_WINDOW);
          });
        }
        return null;
      },
    ],
    ['pending_update', () => null],
    ['install_update', () => fail('no update is ready')],
    ['window.minimize', () => null],
    [
      'window.toggle_maximize',
      () => {
        maximized = !maximized;
        later(() => {
          double.emit('window.resized', null, PAGE_WINDOW);
        });
        return null;
      },
    ],
    ['window.close', () => null],
    ['window.is_maximized', () => maximized],
    ['window.start_dragging', () => null],
    [
      'window.set_theme',
      (args) => {
        const theme = args.theme ?? null;
        if (theme !== null && theme !== 'light' && theme !== 'dark') {
          fail(
            'invalid args `theme` for command `window.set_theme`: expected "light", "dark" or null',
          );
        }
        return null;
      },
    ],
    ['deep_link.get_current', () => double.currentUrls],
    [
      'opener.open_url',
      (args) => {
        const url = stringArg('opener.open_url', args, 'url');
        if (!/^(https?:\/\/|mailto:|tel:)/.test(url)) fail(`not allowed to open ${url}`);
        return null;
      },
    ],
    ['notification.is_permission_granted', () => true],
    [
      'event.emit',
      (args) => {
        double.emit(stringArg('event.emit', args, 'event'), args.payload ?? null);
        return null;
      },
    ],
    [
      'event.emit_to',
      (args) => {
        const target = stringArg('event.emit_to', args, 'target');
        double.emit(stringArg('event.emit_to', args, 'event'), args.payload ?? null, target);
        return null;
      },
    ],
  ]);

  const invoke = (cmd: string, args?: Record<string, unknown>): Promise<unknown> => {
    const record = args ?? {};
    double.calls.push({ cmd, args: record });
    const answer = answers.get(cmd);
    return new Promise<unknown>((resolve) => {
      if (!answer) fail(`command ${cmd} not found`);
      resolve((answer as ShellAnswer)(record));
    }).then((result) => result ?? null);
  };

  const listen = (event: string, handler: ShellEventHandler, target?: string) => {
    double.calls.push({
      cmd: 'event.listen',
      args: target === undefined ? { event } : { event, target },
    });
    const id = nextId++;
    listeners.set(id, target === undefined ? { event, handler } : { event, target, handler });
    const unlisten: Unlisten = () => {
      double.calls.push({ cmd: 'event.unlisten', args: { event, id } });
      listeners.delete(id);
      return Promise.resolve();
    };
    return Promise.resolve(unlisten);
  };

  const shell: FenmorShell = { invoke, listen };
  window.__FENMOR__ = shell;
  window.__FENMOR_DOUBLE__ = double;
  return double;
}
