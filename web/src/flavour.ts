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
// The branches test only `import.meta.env.MODE`, which the bundler replaces by a constant, so
// the desktop bundle holds neither the stand-in nor the origin override.

declare global {
  interface Window {
    /** Test builds only: where the service runs (a test started it on a free port). */
    __FENMOR_API_ORIGIN__?: string;
  }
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
