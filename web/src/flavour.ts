// Which build of the client this is. Vite's mode decides it when the client is bundled, and this
// is the one module that reads it:
//
// - the desktop build (`vite build`, into dist-desktop): the client the shell embeds. It reaches
//   the shell only through the bridge the shell injects, and the service only at the origin it
//   was built with (VITE_API_ORIGIN).
// - the test build (`vite build --mode e2e`, into dist-e2e, and Vitest): the same client, which
//   in addition installs the in-page stand-in for the shell when the page has no bridge, and
//   takes the service's origin from the page when a test put one there.
//
// - the browser build (`vite build --mode web`, into dist-web): the client for an ordinary
//   browser, served by the local service from its own origin. Its bridge modules (src/desktop/
//   browser) do what a browser tab can: the session in the service's HttpOnly cookie, the bank's
//   page in a new tab, the browser's own notification permission, no window controls. It calls
//   the service on the page's own origin.
//
// The branches test only `import.meta.env.MODE`, which the bundler replaces by a constant, so
// the desktop bundle holds neither the stand-in nor the origin override.

declare global {
  interface Window {
    /** Test builds only: where the service runs (a test started it on a free port). */
    __FENMOR_API_ORIGIN__?: string;
  }
}

/** The bridge modules of this build, each loaded on first use. */
export const bridgeLoaders =
  import.meta.env.MODE === 'web'
    ? {
        boot: () => import('./desktop/browser/boot'),
        secrets: () => import('./desktop/browser/secrets'),
        updates: () => import('./desktop/browser/updates'),
        links: () => import('./desktop/browser/links'),
        plaid: () => import('./desktop/browser/plaid'),
        notify: () => import('./desktop/browser/notify'),
        menu: () => import('./desktop/browser/menu'),
        window: () => import('./desktop/browser/window'),
      }
    : {
        boot: () => import('./desktop/boot'),
        secrets: () => import('./desktop/secrets'),
        updates: () => import('./desktop/updates'),
        links: () => import('./desktop/links'),
        plaid: () => import('./desktop/plaid'),
        notify: () => import('./desktop/notify'),
        menu: () => import('./desktop/menu'),
        window: () => import('./desktop/window'),
      };

/**
 * The service's origin when this build has one of its own: the browser build talks to the
 * service that served it, so its requests stay on the page's origin.
 */
export function pageIsServiceOrigin(): boolean {
  return import.meta.env.MODE === 'web';
}

/**
 * How the page's half of the session travels. The desktop build holds the session's token and
 * sends it as a bearer token. The browser build holds the page secret that goes with the
 * service's HttpOnly session cookie (the cookie alone signs nobody in) and sends it in a header
 * of its own; the live feed's handshake carries it likewise.
 */
export const sessionTransport =
  import.meta.env.MODE === 'web'
    ? {
        answerHeader: 'set-session-secret',
        requestHeader: 'x-session-secret',
        scheme: '',
        handshakeField: 'sessionSecret',
      }
    : {
        answerHeader: 'set-auth-token',
        requestHeader: 'authorization',
        scheme: 'Bearer ',
        handshakeField: 'token',
      };

/** True in the browser build: the client is a tab of an ordinary browser, not the app's window. */
export function isBrowserBuild(): boolean {
  return import.meta.env.MODE === 'web';
}

/** True in the test build and under Vitest. */
export function isTestBuild(): boolean {
  return import.meta.env.MODE === 'e2e' || import.meta.env.MODE === 'test';
}

/**
 * Puts this build's way of reaching the shell in place, before anything uses the bridge. The
 * desktop build uses the bridge the shell injected, or none; only a test build installs the
 * stand-in when the page runs without a shell.
 */
export async function prepareTransport(): Promise<void> {
  if (import.meta.env.MODE === 'e2e' || import.meta.env.MODE === 'test') {
    if (!window.__FENMOR__) {
      const { installBrowserShell } = await import('./desktop/browserShell');
      installBrowserShell();
    }
  }
}

/** The service origin a test put on the page; always undefined outside test builds. */
export function apiOriginOverride(): string | undefined {
  if (import.meta.env.MODE === 'e2e' || import.meta.env.MODE === 'test') {
    return typeof window === 'undefined' ? undefined : window.__FENMOR_API_ORIGIN__;
  }
  return undefined;
}
