// Payoff benchmark: what the debts page recomputes on every edit of the working plan, for a
// household of 5, 20 and 100 debts. One recomputation is six simulations: the plan run, the
// minimums-only run and a run for each other strategy (the plan's figures), then the plan run and
// the minimums-only run again (the schedule). The page itself reuses the first two for the
// schedule, so this is the upper bound; the "plan only" column times what the page runs.
// Baseline, measured in the same run: a bare loop charging interest and minimums on the same
// debts for the same number of months, without order, extra or records.
// Targets (median of RUNS recomputations): 20 debts under 2 ms, 100 debts under 10 ms.
// Exits with status 1 when a size misses its target (after printing every line).
import { buildPlan, simulate, payoffDebts, monthlyInterest, type PlanDebt } from '../../web/src/planning/debts/payoff.ts';
import type { WorkingPlan } from '../../web/src/planning/debts/types.ts';

const RUNS = Number(process.env.RUNS ?? 300);
const WARMUP = 30;
const TODAY = '2026-09-14';
const TARGETS: Record<number, number | undefined> = { 20: 2, 100: 10 };

/** A small deterministic generator (mulberry32). */
function seeded(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/**
 * A household of `count` debts: cards and loans with rates from 3% to 30%, minimums that clear
 * them in one to twelve years, one in ten minimum-only, one without a known minimum, and a
 * custom order over half of them.
 */
function household(count: number): { debts: PlanDebt[]; plan: WorkingPlan } {
  const random = seeded(count * 7919);
  const debts: PlanDebt[] = [];
  for (let i = 0; i < count; i++) {
    const card = random() < 0.6;
    const balance = card ? 20_000 + Math.floor(random() * 1_500_000) : 500_000 + Math.floor(random() * 4_000_000);
    const rate = card ? 1500 + Math.floor(random() * 1500) : 300 + Math.floor(random() * 900);
    const interest = monthlyInterest(balance, rate);
    const years = 1 + Math.floor(random() * 12);
    const minimum = interest + Math.ceil(balance / (years * 12));
    debts.push({
      accountId: `debt-${String(i).padStart(3, '0')}`,
      name: `${card ? 'Card' : 'Loan'} ${i + 1}`,
      balanceCents: balance,
      effectiveAprBps: rate,
      minimumPaymentCents: i === count - 1 ? null : minimum,
    });
  }
  const ids = debts.map((debt) => debt.accountId);
  return {
    debts,
    plan: {
      strategy: 'AVALANCHE',
      extraCents: 25_000,
      order: ids.filter((_, i) => i % 2 === 0).reverse(),
      minimumOnly: ids.filter((_, i) => i % 10 === 3),
    },
  };
}

/** The six simulations of one recomputation. */
function sixRuns(debts: PlanDebt[], plan: WorkingPlan): number {
  const { figures, schedule } = buildPlan(debts, plan, TODAY);
  const input = payoffDebts(debts, plan);
  const again = simulate(input, plan.strategy, plan.extraCents, TODAY, true);
  const baseline = simulate(input, plan.strategy, 0, TODAY, false);
  return figures.interestCents + schedule.months.length + again.months.length + baseline.months.length;
}

/** Interest and minimums on the same debts for `months` months, with nothing else. */
function bareLoop(debts: PlanDebt[], months: number): number {
  const balance = debts.map((debt) => debt.balanceCents);
  let interest = 0;
  for (let k = 0; k < months; k++) {
    for (let i = 0; i < debts.length; i++) {
      const charged = monthlyInterest(balance[i]!, debts[i]!.effectiveAprBps);
      interest += charged;
      balance[i] = Math.max(0, balance[i]! + charged - (debts[i]!.minimumPaymentCents ?? 0));
    }
  }
  return interest;
}

function median(run: () => number): number {
  let sink = 0;
  const times: number[] = [];
  for (let i = 0; i < WARMUP + RUNS; i++) {
    const start = performance.now();
    sink += run();
    const elapsed = performance.now() - start;
    if (i >= WARMUP) times.push(elapsed);
  }
  if (sink === -1) console.log(sink); // keeps the work observable
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)]!;
}

const rows: string[][] = [['debts', 'months', 'bare loop ms', 'plan only ms', 'six runs ms', 'six runs / bare', 'target']];
let missed = 0;
for (const size of [5, 20, 100]) {
  const { debts, plan } = household(size);
  const months = buildPlan(debts, plan, TODAY).schedule.months.length;
  const bare = median(() => bareLoop(debts, months));
  const planOnly = median(() => buildPlan(debts, plan, TODAY).figures.interestCents);
  const six = median(() => sixRuns(debts, plan));
  const target = TARGETS[size];
  const met = target === undefined || six < target;
  if (!met) missed++;
  rows.push([
    String(size),
    String(months),
    bare.toFixed(3),
    planOnly.toFixed(3),
    six.toFixed(3),
    (six / bare).toFixed(1),
    target === undefined ? '-' : `< ${target} ms ${met ? 'met' : 'MISSED'}`,
  ]);
}

console.log(`median of ${RUNS} recomputations per size (after ${WARMUP} unmeasured), Node ${process.version}\n`);
const widths = rows[0]!.map((_, column) => Math.max(...rows.map((row) => row[column]!.length)));
for (const row of rows) console.log(row.map((cell, column) => cell.padStart(widths[column]!)).join('  '));
console.log(`\ntargets: ${missed === 0 ? 'met by every size' : `MISSED by ${missed}`}`);
if (missed > 0) process.exitCode = 1;
