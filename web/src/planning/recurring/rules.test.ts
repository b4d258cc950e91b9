import { describe, expect, it } from 'vitest';
import {
  indexOf,
  isGone,
  marqueeMs,
  sharedLabels,
  siblingsOf,
  timelineOf,
  topSeverity,
} from './rules';
import type { RecurringStream, StreamFlag } from './types';
import { flagText, longDate, noMatch } from './wording';

let next = 0;
function stream(over: Partial<RecurringStream> = {}): RecurringStream {
  next++;
  return {
    id: `s${String(next)}`,
    accountId: 'a1',
    accountName: 'Everyday Checking',
    accountMask: '0000',
    merchantKey: `m${String(next)}`,
    label: `Stream ${String(next)}`,
    direction: 'OUTFLOW',
    frequency: 'MONTHLY',
    averageCents: 1000,
    lastCents: 1000,
    monthlyCents: 1000,
    predictedNextDate: '2026-07-01',
    firstDate: '2026-01-01',
    lastDate: '2026-06-01',
    missingSince: null,
    lifecycle: 'ACTIVE',
    cancelEffective: null,
    cancelNote: null,
    cancelledAt: null,
    flags: [],
    dismissedFlags: [],
    chargeCount: 0,
    plaidStatus: 'MATURE',
    plaidActive: true,
    ...over,
  };
}
const flag = (key: string, severity: StreamFlag['severity'], dismissed = false): StreamFlag => ({
  key,
  severity,
  dismissed,
});

describe('severity and gone', () => {
  it.each([
    ['no flags', [], null],
    ['the most severe active flag', [flag('new_stream', 'info'), flag('zombie', 'alert')], 'alert'],
    [
      'dismissed flags do not count',
      [flag('zombie', 'alert', true), flag('price_increased', 'warn')],
      'warn',
    ],
  ] as const)('%s', (_name, flags, severity) => {
    expect(topSeverity({ flags: [...flags] })).toBe(severity);
  });

  it.each([
    ['an active stream', stream(), false],
    ['an active stream with a missing charge', stream({ missingSince: '2026-06-01' }), true],
    ['a cancelled stream', stream({ lifecycle: 'CANCELLED' }), true],
    [
      'a cancelled stream still charging',
      stream({ lifecycle: 'CANCELLED', flags: [flag('zombie', 'alert')] }),
      false,
    ],
    [
      'a cancelled stream whose alert was dismissed',
      stream({ lifecycle: 'CANCELLED', flags: [flag('zombie', 'alert', true)] }),
      true,
    ],
  ])('%s', (_name, s, gone) => {
    expect(isGone(s)).toBe(gone);
  });
});

describe('indexOf', () => {
  const zombie = stream({
    label: 'Zed Gym',
    lifecycle: 'CANCELLED',
    flags: [flag('zombie', 'alert')],
  });
  const cancelled = stream({ label: 'Old Paper', lifecycle: 'CANCELLED' });
  const netflix = stream({ label: 'Netflix' });
  const hulu = stream({ label: 'Hulu', flags: [flag('price_increased', 'warn')] });
  const pay = stream({ label: 'Acme Payroll', direction: 'INFLOW' });
  const all = [netflix, cancelled, pay, hulu, zombie];

  it('hides gone streams, puts alerts first, then by label, and groups by direction', () => {
    const groups = indexOf(all, '', false);
    expect(groups.outgoing.map((s) => s.label)).toEqual(['Zed Gym', 'Hulu', 'Netflix']);
    expect(groups.incoming.map((s) => s.label)).toEqual(['Acme Payroll']);
    expect(indexOf(all, '', true).outgoing.map((s) => s.label)).toEqual([
      'Zed Gym',
      'Hulu',
      'Netflix',
      'Old Paper',
    ]);
  });

  it.each([
    ['NET', ['Netflix']],
    ['  hu ', ['Hulu']],
    ['nothing', []],
  ])('searching %j', (search, labels) => {
    const groups = indexOf(all, search, false);
    expect([...groups.outgoing, ...groups.incoming].map((s) => s.label)).toEqual(labels);
  });

  it('names the account of streams that share a label across accounts', () => {
    const card = { accountId: 'a2', accountName: 'Platinum Card' };
    const labels = sharedLabels([
      stream({ label: 'Netflix' }),
      stream({ label: 'NETFLIX', ...card }),
      stream({ label: 'Hulu' }),
      stream({ label: 'Hulu', frequency: 'ANNUALLY' }),
      stream({ label: 'Gym', ...card }),
    ]);
    expect([...labels]).toEqual(['netflix']);
    expect(noMatch('  zebra ')).toBe('No stream matches “zebra”.');
  });

  it('links streams of one merchant', () => {
    const monthly = stream({ merchantKey: 'nyt' });
    const yearly = stream({ merchantKey: 'nyt', frequency: 'ANNUALLY' });
    expect(siblingsOf(monthly, [monthly, yearly, netflix])).toEqual([yearly]);
    expect(siblingsOf(yearly, [monthly, yearly, netflix])).toEqual([monthly]);
  });
});

describe('timelineOf', () => {
  const charge = (date: string, amountCents: number) => ({
    id: date,
    date,
    amountCents,
    name: 'x',
    pending: false,
    accountId: 'a',
    accountName: 'Checking',
    accountMask: null,
    institutionName: 'Bank',
  });

  it('labels only a charge whose size differs from the one before', () => {
    const timeline = timelineOf(
      stream({ firstDate: '2026-01-01', lastDate: '2026-03-01', predictedNextDate: '2026-04-01' }),
      [charge('2026-03-01', -1599), charge('2026-01-01', -1499), charge('2026-02-01', -1499)],
    );
    expect(timeline.end).toBe('2026-04-01');
    expect(timeline.marks.map((mark) => mark.changed)).toEqual([false, false, true]);
    expect(timeline.marks[0]?.at).toBe(0);
    expect(timeline.marks[2]?.at).toBeCloseTo(59 / 90);
  });

  it('puts every charge at the start when the span is empty', () => {
    const timeline = timelineOf(
      stream({ firstDate: '2026-01-01', lastDate: '2026-01-01', predictedNextDate: null }),
      [charge('2026-01-01', -5)],
    );
    expect(timeline.marks.map((mark) => mark.at)).toEqual([0]);
  });
});

describe('wording', () => {
  it.each([
    ['zombie', 'Still charging after cancellation'],
    ['ending_soon', 'Ends soon'],
    ['something_else', 'something_else'],
  ])('flag %s', (key, text) => {
    expect(flagText(key)).toBe(text);
  });

  it('writes long dates without a time-zone shift and times the label scroll at 45 px/s', () => {
    expect(longDate('2026-09-12')).toBe('Sep 12, 2026');
    expect(marqueeMs(90)).toBe(2000);
  });
});
