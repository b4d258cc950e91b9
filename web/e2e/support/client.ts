// Opens the client in a page the way the shell would show it, with the
// shell's stand-in installed before the app loads and the API pointed at the
// test's service.
import type { Page } from '@playwright/test';
import { installBrowserShell, type BrowserShellOptions } from '../../src/desktop/browserShell';

export function clientOrigin(): string {
  const origin = process.env.CLIENT_ORIGIN;
  if (!origin) throw new Error('CLIENT_ORIGIN is not set (globalSetup did not run)');
  return origin;
}

export interface OpenClientOptions {
  /** Session token the shell's credential store starts with (signed in without the sign-in screen). */
  token?: string;
  /** What `data-os` boot should report ("windows" unless the browser says Mac). */
  os?: 'windows' | 'mac';
}

export async function openClient(
  page: Page,
  apiOrigin: string,
  path = '/',
  options: OpenClientOptions = {},
): Promise<void> {
  await page.addInitScript((origin) => {
    window.__FENMOR_API_ORIGIN__ = origin;
  }, apiOrigin);
  if (options.os === 'mac') {
    await page.addInitScript(() => {
      Object.defineProperty(navigator, 'platform', { get: () => 'MacIntel' });
    });
  }
  const shell: BrowserShellOptions = options.token === undefined ? {} : { token: options.token };
  await page.addInitScript(installBrowserShell, shell);
  await page.goto(`${clientOrigin()}${path}`);
}

/** Sends a shell event to the page through the shell's stand-in. */
export async function emitShellEvent(page: Page, event: string, payload: unknown): Promise<void> {
  await page.evaluate(
    ({ name, body }) => {
      window.__FENMOR_DOUBLE__?.emit(name, body);
    },
    { name: event, body: payload },
  );
}

/** The commands the page sent to the shell's stand-in, with their arguments. */
export function shellCalls(page: Page): Promise<{ cmd: string; args: Record<string, unknown> }[]> {
  return page.evaluate(() => window.__FENMOR_DOUBLE__?.calls ?? []);
}
