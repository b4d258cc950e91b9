// Serves the test build of the client (web/dist-e2e: the desktop client plus the
// in-page stand-in for the shell and the API origin override) on a free loopback
// port for the whole run. The address reaches the tests through CLIENT_ORIGIN.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { freePort } from './ports';

const web = fileURLToPath(new URL('../..', import.meta.url));

export default async function globalSetup(): Promise<() => void> {
  if (!existsSync(`${web}/dist-e2e/index.html`)) {
    throw new Error('web/dist-e2e is missing: run `npm run build:e2e` first');
  }
  const port = await freePort();
  const preview = spawn(
    `${web}/node_modules/.bin/vite`,
    [
      'preview',
      '--mode',
      'e2e',
      '--host',
      '127.0.0.1',
      '--port',
      String(port),
      '--strictPort',
      '--bypass-lock',
    ],
    { cwd: web, stdio: ['ignore', 'pipe', 'pipe'] },
  );
  const origin = `http://127.0.0.1:${String(port)}`;
  const deadline = Date.now() + 20_000;
  for (;;) {
    try {
      if ((await fetch(`${origin}/`)).ok) break;
    } catch {
      // not up yet
    }
    if (preview.exitCode !== null) throw new Error('vite preview exited');
    if (Date.now() > deadline) throw new Error('vite preview did not start');
    await new Promise((r) => setTimeout(r, 100));
  }
  process.env.CLIENT_ORIGIN = origin;
  return () => {
    preview.kill('SIGTERM');
  };
}
