import { describe, expect, it } from 'vitest';
import {
  actionLabel,
  defaultVersion,
  inviteNextIds,
  inviteOutcome,
  nextSort,
  readDraft,
  readSort,
  relativeTime,
  releaseSummary,
} from './rules';

describe('release summary', () => {
  it.each([
    ['skips a heading to the next paragraph', '# What is new\n\nFaster sync.\n\nMore.', 'Faster sync.'],
    ['keeps a link as its text', 'Read the [docs](https://x.test) now.', 'Read the docs now.'],
    ['drops list markers and emphasis', '- **Bold** item\n2. `code` ~gone~\n+ last', 'Bold item code gone last'],
    ['folds white space', '  a \t  b\n   c  ', 'a b c'],
    ['is empty with only headings', '# One\n\n## Two', ''],
  ])('%s', (_name, markdown, summary) => {
    expect(releaseSummary(markdown)).toBe(summary);
  });

  it('cuts a long paragraph to 139 characters and an ellipsis', () => {
    const text = 'word '.repeat(40);
    const summary = releaseSummary(text);
    expect(summary).toBe(`${text.slice(0, 139).trimEnd()}…`);
    const exact = 'a'.repeat(200);
    expect(releaseSummary(exact)).toBe(`${'a'.repeat(139)}…`);
    expect(releaseSummary('b'.repeat(140))).toBe('b'.repeat(140));
  });
});

describe('default version', () => {
  const day = new Date(2026, 11, 12, 9, 30);
  it.each([
    [[], '2026.12.12'],
    [['2026.12.11'], '2026.12.12'],
    [['2026.12.12'], '2026.12.12.1'],
    [['2026.12.12', '2026.12.12.1'], '2026.12.12.2'],
    [['2026.12.12', '2026.12.12.2'], '2026.12.12.1'],
  ])('with %j taken it is %s', (taken, version) => {
    expect(defaultVersion(day, taken)).toBe(version);
  });
  it('pads month and day', () => {
    expect(defaultVersion(new Date(2027, 0, 5), [])).toBe('2027.01.05');
  });
});

describe('action labels', () => {
  it.each([
    ['INVITE_SENT', 'Invite sent'],
    ['SESSIONS_REVOKED', 'Sessions revoked'],
    ['IMPERSONATION_STARTED', 'Impersonation started'],
    ['RELEASE_PUBLISHED', 'Published release'],
  ])('%s reads %s', (action, label) => {
    expect(actionLabel(action)).toBe(label);
  });
});

describe('waitlist invitations', () => {
  it('"Invite next" takes the ten oldest of 25 shown', () => {
    const rows = Array.from({ length: 25 }, (_, i) => ({ id: `w${String(i)}` }));
    expect(inviteNextIds(rows)).toEqual(rows.slice(0, 10).map((r) => r.id));
    expect(inviteNextIds(rows.slice(0, 3))).toEqual(['w0', 'w1', 'w2']);
  });
  it.each([
    [{ invited: 3, failed: ['a@x.test'] }, 'Invited 3.', 'Could not invite: a@x.test'],
    [{ invited: 0, failed: ['a@x.test', 'b@x.test'] }, null, 'Could not invite: a@x.test, b@x.test'],
    [{ invited: 0, failed: [] }, 'No one was invited.', null],
    [{ invited: 2, failed: [] }, 'Invited 2.', null],
  ])('%j reports %s and %s', (answer, success, error) => {
    expect(inviteOutcome(answer)).toEqual({ success, error });
  });
});

describe('sorting', () => {
  const columns = ['name', 'createdAt'] as const;
  const fallback = { sort: 'createdAt', dir: 'desc' } as const;
  it('falls back for an unknown column or direction', () => {
    expect(readSort('email', 'up', columns, fallback)).toEqual(fallback);
    expect(readSort('name', null, columns, fallback)).toEqual({ sort: 'name', dir: 'desc' });
    expect(readSort(null, 'asc', columns, fallback)).toEqual({ sort: 'createdAt', dir: 'asc' });
  });
  it('flips the sorted column and sorts another ascending', () => {
    expect(nextSort({ sort: 'createdAt', dir: 'desc' }, 'createdAt')).toEqual({ sort: 'createdAt', dir: 'asc' });
    expect(nextSort({ sort: 'createdAt', dir: 'desc' }, 'name')).toEqual({ sort: 'name', dir: 'asc' });
  });
});

describe('relative times', () => {
  const now = new Date(2026, 11, 12, 12, 0).getTime();
  it.each([
    [10_000, '1 min ago'],
    [59 * 60_000, '59 min ago'],
    [60 * 60_000, '1h ago'],
    [23 * 3_600_000, '23h ago'],
    [30 * 3_600_000, 'Yesterday'],
    [72 * 3_600_000, 'Dec 9, 2026'],
  ])('%d ms ago reads %s', (ago, text) => {
    expect(relativeTime(now - ago, now)).toBe(text);
  });
  it('reads "—" without a time', () => {
    expect(relativeTime(null, now)).toBe('—');
  });
});

describe('stored draft', () => {
  const storage = (text: string | null) => ({ getItem: () => text });
  it('merges a stored draft over the empty one and ignores what it cannot read', () => {
    expect(readDraft(storage('{"title":"Hi","version":3}'))).toEqual({ version: '', title: 'Hi', markdown: '', link: '' });
    expect(readDraft(storage('{nope'))).toEqual({ version: '', title: '', markdown: '', link: '' });
    expect(
      readDraft({
        getItem: () => {
          throw new Error('denied');
        },
      }),
    ).toEqual({ version: '', title: '', markdown: '', link: '' });
  });
});
