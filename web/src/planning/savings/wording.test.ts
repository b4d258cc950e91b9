import { describe, expect, it } from 'vitest';
import type { Goal, Savings } from './types';
import {
  accountDetail,
  fallingWarning,
  fillingGoalId,
  goalBadge,
  goalStatus,
  trendFigure,
  wantedBy,
} from './wording';

const goal = (fields: Partial<Goal>): Goal => ({
  id: 'g',
  name: 'Goal',
  targetCents: 100_000,
  targetDate: null,
  position: 0,
  allocatedCents: 40_000,
  remainingCents: 60_000,
  complete: false,
  requiredMonthlyCents: null,
  projectedDate: null,
  onTrack: null,
  ...fields,
});

const complete = { allocatedCents: 100_000, remainingCents: 0, complete: true };
const dated = { targetDate: '2027-09-30', requiredMonthlyCents: 12_345 };

describe('goal status', () => {
  it.each<[string, Partial<Goal>, number | null, string, string]>([
    ['complete, even while the pool falls', complete, -500, 'funded', 'positive'],
    [
      'a falling pool',
      { ...dated, onTrack: false },
      -500,
      'not filling while the pool falls',
      'negative',
    ],
    ['a pool trending at exactly zero', {}, 0, 'not filling while the pool falls', 'negative'],
    [
      'late for its date at this pace',
      { ...dated, onTrack: false, projectedDate: '2028-01-05' },
      900,
      'on pace for Jan 2028 — needs $123.45/mo',
      'negative',
    ],
    [
      'on track, read in the projected month',
      { ...dated, onTrack: true, projectedDate: '2027-07-01' },
      900,
      'on track for Jul 2027',
      'secondary',
    ],
    ['dated without a projection', dated, null, 'needs $123.45/mo', 'secondary'],
    ['no date, no projection', {}, null, '$600.00 to go', 'muted'],
    [
      'no date, projected',
      { projectedDate: '2031-12-31' },
      900,
      'on pace for Dec 2031',
      'secondary',
    ],
  ])('%s', (_, fields, monthly, text, tone) => {
    expect(goalStatus(goal(fields), monthly)).toEqual({ text, tone });
  });
});

describe('badges', () => {
  it('marks the first incomplete goal as filling and the later ones as waiting', () => {
    // A pool of 1,000,000 against 1,000,000 then 400,000: the second gets nothing yet fills next.
    const goals = [
      goal({ id: 'a', targetCents: 1_000_000, ...complete, allocatedCents: 1_000_000 }),
      goal({ id: 'b', targetCents: 400_000, allocatedCents: 0, remainingCents: 400_000 }),
      goal({ id: 'c' }),
    ];
    const filling = fillingGoalId(goals);
    expect(goals.map((g) => goalBadge(g, filling))).toEqual(['Funded', 'Filling now', 'Waiting']);
    expect(fillingGoalId([goal({ ...complete })])).toBeNull();
  });
});

const savings = (fields: Partial<Savings>): Savings => ({
  today: '2027-02-10',
  poolCents: 0,
  accounts: [],
  goals: [],
  allocatedCents: 0,
  unallocatedCents: 0,
  observedMonthlyCents: null,
  historyDays: 0,
  ...fields,
});

describe('summary', () => {
  it.each<[number | null, string, string, boolean]>([
    [null, 'Saving', 'Not enough history', false],
    [0, 'Saving', '$0.00/mo', false],
    [36_517, 'Saving', '$365.17/mo', false],
    [-12_000, 'Drawing down', '$120.00/mo', true],
  ])('trend %s', (monthly, caption, text, negative) => {
    expect(trendFigure(savings({ observedMonthlyCents: monthly }))).toEqual({
      caption,
      text,
      negative,
    });
  });

  it('warns only while the pool falls and a goal still waits', () => {
    const waiting = [goal({ ...complete }), goal({})];
    expect(
      fallingWarning(savings({ observedMonthlyCents: -12_000, historyDays: 64, goals: waiting })),
    ).toBe(
      'Your pool has fallen $120.00 a month over the last 64 days. Nothing below fills while that holds.',
    );
    expect(
      fallingWarning(savings({ observedMonthlyCents: 0, historyDays: 64, goals: waiting })),
    ).toBeNull();
    expect(
      fallingWarning(savings({ observedMonthlyCents: -12_000, goals: [goal({ ...complete })] })),
    ).toBeNull();
  });
});

describe('details', () => {
  it.each([
    [{ subtype: 'savings', mask: '1111' }, 'savings · ••1111'],
    [{ subtype: null, mask: '1111' }, '••1111'],
    [{ subtype: 'cd', mask: null }, 'cd'],
    [{ subtype: null, mask: null }, ''],
  ])('account detail %j', (account, text) => {
    expect(accountDetail(account)).toBe(text);
  });

  it('reads the wanted-by month from the date as written', () => {
    expect(wantedBy(goal({ targetDate: '2027-01-01' }))).toBe('wanted by Jan 2027');
    expect(wantedBy(goal({}))).toBe('no date');
  });
});
