import { describe, expect, it } from 'vitest';
import { back, keyMove, next, progress, STEPS } from './steps';

describe('the tour steps', () => {
  it('are fourteen, the welcome first and the finale last, each anchor one the screens carry', () => {
    expect(STEPS).toHaveLength(14);
    expect(STEPS[0]).toMatchObject({ route: '/', title: 'Welcome to Fenmor' });
    expect(STEPS.at(-1)).toMatchObject({ route: '/', title: "You're all set", finale: true });
    expect(STEPS.filter((step) => step.finale)).toHaveLength(1);
    expect(STEPS.map((step) => step.anchor).filter(Boolean)).toEqual([
      'net-worth',
      'activity',
      'insights',
      'accounts',
      'transactions',
      'budgets',
      'savings',
      'debts',
      'rules',
      'recurring',
      'reports',
      'report-insights',
    ]);
  });

  it.each([
    ['Next from the first step', next(0), { to: 1 }],
    ['Next from the thirteenth', next(12), { to: 13 }],
    ['Next from the last finishes', next(13), { end: 'finish' }],
    ['Back from the second', back(1), { to: 0 }],
    ['Back never goes before the first', back(0), { to: 0 }],
  ])('%s', (_what, move, expected) => {
    expect(move).toEqual(expected);
  });

  it.each([
    ['Escape pressed by the user skips', 'Escape', false, { end: 'skip' }],
    ['Escape sent by a demonstration does nothing', 'Escape', true, null],
    ['another key does nothing', 'Enter', false, null],
  ])('%s', (_what, key, fromDemo, expected) => {
    expect(keyMove({ key }, fromDemo)).toEqual(expected);
  });

  it('fills the progress bar to the share of steps shown', () => {
    expect(progress(0)).toBeCloseTo(1 / 14);
    expect(progress(13)).toBe(1);
  });
});
