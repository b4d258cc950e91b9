import { describe, expect, it } from 'vitest';
import { movedGoal, poolIds, readGoalForm, toggleTick } from './rules';
import type { Goal, Savings } from './types';

const goal = (id: string, position: number): Goal => ({
  id,
  name: id,
  targetCents: 1_000,
  targetDate: null,
  position,
  allocatedCents: 0,
  remainingCents: 1_000,
  complete: false,
  requiredMonthlyCents: null,
  projectedDate: null,
  onTrack: null,
});
const savings: Savings = {
  today: '2027-02-10',
  poolCents: 0,
  accounts: [],
  goals: [goal('a', 0), goal('b', 1), goal('c', 2)],
  allocatedCents: 0,
  unallocatedCents: 0,
  observedMonthlyCents: null,
  historyDays: 0,
};

describe('moving a goal', () => {
  it.each<[string, -1 | 1, string[] | null]>([
    ['b', -1, ['b', 'a', 'c']],
    ['b', 1, ['a', 'c', 'b']],
    ['a', -1, null],
    ['c', 1, null],
    ['gone', 1, null],
  ])('%s by %i', (id, step, order) => {
    const moved = movedGoal(savings, id, step);
    expect(moved?.goals.map((g) => g.id) ?? null).toEqual(order);
    if (moved) expect(moved.goals.map((g) => g.position)).toEqual([0, 1, 2]);
  });
});

describe('pool ids', () => {
  const accounts = [
    { id: 'checking', inPool: false },
    { id: 'cd', inPool: true },
    { id: 'cash', inPool: false },
    { id: 'savings', inPool: true },
  ];
  it('sends the accounts pooled at opening first, in account order, then new ones as ticked', () => {
    let chosen = ['cd', 'savings'];
    chosen = toggleTick(chosen, 'cash');
    chosen = toggleTick(chosen, 'cd'); // unticked, then ticked again after checking
    chosen = toggleTick(chosen, 'checking');
    chosen = toggleTick(chosen, 'cd');
    expect(poolIds(accounts, chosen)).toEqual(['cd', 'savings', 'cash', 'checking']);
    expect(poolIds(accounts, toggleTick(chosen, 'savings'))).toEqual(['cd', 'cash', 'checking']);
  });
});

describe('the goal form', () => {
  it.each<[[string, string, string], ReturnType<typeof readGoalForm>]>([
    [
      ['  Car ', '$12,500.50', ''],
      { fields: { name: 'Car', targetCents: 1_250_050, targetDate: null } },
    ],
    [
      ['Car', ' 300 ', ' 2027-04-01 '],
      { fields: { name: 'Car', targetCents: 30_000, targetDate: '2027-04-01' } },
    ],
    [['   ', '300', ''], { error: 'Give the goal a name.', field: 'name' }],
    [['Car', '', ''], { error: 'Enter a target above zero.', field: 'target' }],
    [['Car', '0', ''], { error: 'Enter a target above zero.', field: 'target' }],
    [['Car', '-5', ''], { error: 'Enter a target above zero.', field: 'target' }],
    [['Car', 'ten', ''], { error: 'Enter a target above zero.', field: 'target' }],
    [['Car', '0.001', ''], { error: 'Enter a target above zero.', field: 'target' }],
  ])('%j', ([name, target, date], result) => {
    expect(readGoalForm(name, target, date)).toEqual(result);
  });
});
