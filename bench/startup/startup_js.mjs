// Sizes of the JavaScript a start of the client loads: the entry module and
// the modules index.html announces for preloading, the bridge modules boot
// loads, and every chunk those import statically. Prints raw, gzip and brotli totals and the budget,
// and exits 1 when the budget is missed.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const dist = process.argv[2];
const budget = 120 * 1024;
const html = readFileSync(join(dist, 'index.html'), 'utf8');
const start = new Set();
for (const m of html.matchAll(/<script[^>]*type="module"[^>]*src="([^"]+)"/g)) start.add(m[1]);
for (const m of html.matchAll(/<link[^>]*rel="modulepreload"[^>]*href="([^"]+)"/g)) start.add(m[1]);

// The bridge modules boot loads on its way: boot itself, menu (the native
// theme) and secrets (the token).
for (const file of readdirSync(join(dist, 'assets'))) {
  if (/^(boot|menu|secrets)-[\w-]+\.js$/.test(file)) start.add(`/assets/${file}`);
}

// Follow static imports ("import ... from './x.js'" and bare "import './x.js'").
const queue = [...start];
while (queue.length) {
  const path = queue.pop();
  const code = readFileSync(join(dist, path), 'utf8');
  for (const m of code.matchAll(/(?:^|[;}\s])import\s*(?:[\w*{}\s,$]+from\s*)?["'](\.\/[^"']+)["']/g)) {
    const next = join(path, '..', m[1]);
    if (!start.has(next)) {
      start.add(next);
      queue.push(next);
    }
  }
}

let raw = 0;
let gzip = 0;
let brotli = 0;
const rows = [];
for (const path of [...start].sort()) {
  const bytes = readFileSync(join(dist, path));
  const b = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  const g = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  gzip += g;
  brotli += b;
  rows.push(`    ${path.padEnd(40)} ${String(bytes.length).padStart(8)} ${String(g).padStart(8)} ${String(b).padStart(8)}`);
}
const kib = (n) => (n / 1024).toFixed(1);
console.log('Start-up JavaScript (bytes: raw, gzip, brotli)');
console.log(rows.join('\n'));
console.log(`  total: raw ${kib(raw)} KiB, gzip ${kib(gzip)} KiB, brotli ${kib(brotli)} KiB`);
console.log(`  brotli ${kib(brotli)} KiB (budget <= 120 KiB): ${brotli <= budget ? 'met' : 'NOT met'}`);
if (brotli > budget) process.exitCode = 1;
