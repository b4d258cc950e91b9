// Opens the client in a page the way the shell would show it, with the
// shell's stand-in installed before the app loads and the API pointed at the
// test's service.
import type { Page } from '@playwright/test';
import { installBrowserShell } from '../../src/desktop/browserShell';

export function clientOrigin(): string {
  const origin = process.env.CLIENT_ORIGIN;
  if (!origin) throw new Error('CLIENT_ORIGIN is not set (globalSetup did not run)');
  return origin;
}

export async function openClient(page: Page, apiOrigin: string, path = '/'): Promise<void> {
  await page.addInitScript((origin) => {
    window.__FENMOR_API_ORIGIN__ = origin;
  }, apiOrigin);
  await page.addInitScript(installBrowserShell);
  await page.goto(`${clientOrigin()}${path}`);
}
