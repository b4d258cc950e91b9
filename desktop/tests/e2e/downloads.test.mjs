import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { sharedDisplayAndService, signInShell, value, waitFor, withShellOn } from './harness.mjs';

const shared = sharedDisplayAndService();

// The files in `folder` (none while the folder does not exist yet).
function savedFiles(folder) {
  try {
    return readdirSync(folder).sort();
  } catch {
    return [];
  }
}

// The bytes of `path` once a whole PDF is there (the engine writes it in place).
function wholePdf(path) {
  try {
    const bytes = readFileSync(path);
    return /%%EOF\s*$/.test(bytes.subarray(-16).toString('latin1')) ? bytes : null;
  } catch {
    return null;
  }
}

test('"Download PDF" saves the report into the configured Downloads folder, privately and never over a file', async () => {
  let folder;
  const prepare = (session) => {
    folder = join(session.env.HOME, 'Saved files');
    // The folder the desktop names; it does not exist until the first download.
    writeFileSync(join(session.env.XDG_CONFIG_HOME, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Saved files"\n');
  };
  await withShellOn(shared.display, { env: { FENMOR_TEST_API_ORIGIN: shared.service.url }, prepare }, async (driver) => {
    await signInShell(driver, shared.service.url);
    await driver.command('POST', '/url', { url: 'fenmor-app://localhost/reports' });
    const link = "a.button[download][href^='blob:']";
    await waitFor(async () => value(await driver.run('return document.querySelector(a[0]) !== null;', link)), 'the report', 60000);
    const name = value(await driver.run('return document.querySelector(a[0]).download;', link));
    assert.match(name, /^fenmor-[a-z]+-\d{4}\.pdf$/);

    // A download of anything but an object address the page made is cancelled: this one is
    // started first, so it has been refused by the time the report is saved.
    value(
      await driver.run(`
        const other = document.createElement('a');
        other.href = 'fenmor-app://localhost/index.html';
        other.download = 'not-saved.html';
        document.body.append(other);
        other.click();
        other.remove();`),
    );
    await driver.click(link);
    const path = join(folder, name);
    await waitFor(() => wholePdf(path) !== null, 'the report in the Downloads folder', 30000);
    const first = wholePdf(path);
    assert.equal(first.subarray(0, 5).toString('latin1'), '%PDF-');
    assert.equal(statSync(path).mode & 0o777, 0o600);
    assert.equal(statSync(folder).mode & 0o777, 0o700);

    // A second download of the same report takes a new name; the first file stays as it was.
    await driver.click(link);
    const copy = join(folder, name.replace(/\.pdf$/, ' (1).pdf'));
    await waitFor(() => wholePdf(copy) !== null, 'the second copy', 30000);
    assert.deepEqual(wholePdf(copy), first);
    assert.deepEqual(readFileSync(path), first);
    assert.equal(statSync(copy).mode & 0o777, 0o600);
    // Nothing else is left in the folder once the engine is done.
    const expected = JSON.stringify([name, copy.slice(folder.length + 1)].sort());
    await waitFor(() => JSON.stringify(savedFiles(folder)) === expected, `only ${expected} in the folder`);
    // The app is still on its page: the download did not replace it.
    assert.equal(await driver.path(), '/reports');
  });
});

test('the ledger export is saved as a CSV file in ~/Downloads when the desktop names no folder', async () => {
  let folder;
  const prepare = (session) => {
    folder = join(session.env.HOME, 'Downloads');
  };
  await withShellOn(shared.display, { env: { FENMOR_TEST_API_ORIGIN: shared.service.url }, prepare }, async (driver) => {
    await signInShell(driver, shared.service.url);
    await driver.command('POST', '/url', { url: 'fenmor-app://localhost/transactions' });
    await waitFor(async () => value(await driver.run("return document.querySelector('.export-button') !== null;")), 'the ledger', 60000);
    await driver.click('.export-button');
    await driver.click('[role="menu"][aria-label="Export format"] [role="menuitem"]');
    // The export is one CSV file, whole once its last row has ended.
    const csvPath = () => savedFiles(folder).find((name) => /^fenmor-transactions.*\.csv$/.test(name));
    await waitFor(
      () => csvPath() !== undefined && readFileSync(join(folder, csvPath()), 'utf8').endsWith('\r\n'),
      'the CSV file in ~/Downloads',
      30000,
    );
    const saved = join(folder, csvPath());
    const rows = readFileSync(saved, 'utf8').split('\r\n');
    assert.match(rows[0], /^\uFEFF.*,/);
    assert.ok(rows.length > 3, `the CSV file has ${rows.length} line(s)`);
    assert.equal(statSync(saved).mode & 0o777, 0o600);
    await waitFor(() => savedFiles(folder).length === 1, 'the CSV file alone in the folder');
    await waitFor(async () => value(await driver.text('body'))?.includes('Export ready'), 'the "Export ready" toast');
  });
});
