// First-start seed benchmark: how long the demo household's money (institutions, accounts,
// a year of generated transactions per account, manual accounts, categories and rule) takes to seed,
// against a baseline measured in the same run: opening a fresh database with every migration.
// Also times the whole first-start seed (accounts with password hashing included) against
// its 1 s budget. Run: npm run bench:seed (RUNS=15 by default).
import { randomUUID } from 'node:crypto';
import { openDatabase } from '../src/platform/db.js';
import { seedDemoData } from '../src/demo/seed.js';
import { seedDemoMoney } from '../src/demo/seed-money.js';

const runs = Number(process.env.RUNS ?? 15);

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

async function time(run: () => unknown): Promise<number> {
  const start = performance.now();
  await run();
  return performance.now() - start;
}

const baseline: number[] = [];
const money: number[] = [];
const whole: number[] = [];
let transactions = 0;
for (let i = 0; i < runs + 1; i++) {
  const open = await time(() => openDatabase(':memory:').close());
  const db = openDatabase(':memory:');
  const householdId = randomUUID();
  db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run(householdId, 'Bench', new Date().toISOString());
  const seeded = await time(() => db.transaction(() => seedDemoMoney(db, householdId, null, Date.now()))());
  transactions = db.prepare('SELECT COUNT(*) FROM transactions').pluck().get() as number;
  db.close();
  const fresh = openDatabase(':memory:');
  const full = await time(() =>
    seedDemoData(fresh, { password: 'bench-password-1234', totpSecret: 'JBSWY3DPEHPK3PXP', backupCodes: [], inviteCode: 'BENCH-CODE' }),
  );
  fresh.close();
  if (i === 0) continue; // warm-up
  baseline.push(open);
  money.push(seeded);
  whole.push(full);
}

const b = median(baseline);
const m = median(money);
const w = median(whole);
console.log(`runs: ${runs}, transactions seeded: ${transactions}`);
console.log(`baseline (open + migrate):   ${b.toFixed(1)} ms`);
console.log(`demo money seed:             ${m.toFixed(1)} ms  (${(m / b).toFixed(1)}x baseline)`);
console.log(`whole first-start seed:      ${w.toFixed(1)} ms  (${(w / b).toFixed(1)}x baseline; budget 1000 ms: ${w < 1000 ? 'met' : 'MISSED'})`);
