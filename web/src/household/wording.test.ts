import { describe, expect, it } from 'vitest';
import { flippedRole, inviteLine } from './wording';

const NOW = Date.parse('2026-05-04T10:00:00Z');
const HOUR = 60 * 60 * 1000;
const at = (hours: number) => new Date(NOW + hours * HOUR).toISOString();

describe('inviteLine', () => {
  it.each([
    ['VIEWER', 30, 'Invited as view only · expires in 2 days'],
    ['MEMBER', 24, 'Invited as an editor · expires in 1 day'],
    ['MEMBER', 0.5, 'Invited as an editor · expires in 1 day'],
    ['VIEWER', 7 * 24, 'Invited as view only · expires in 7 days'],
    ['VIEWER', 0, 'Invited as view only · expires today'],
    // Past its end: never below zero days.
    ['VIEWER', -1, 'Invited as view only · expires today'],
    ['OWNER', 48, 'Invited as owner · expires in 2 days'],
  ] as const)('%s, %d hours left: %s', (role, hours, line) => {
    expect(inviteLine(role, at(hours), NOW)).toBe(line);
  });
});

it('flips view-only to edit access and everything else to view-only', () => {
  expect([flippedRole('VIEWER'), flippedRole('MEMBER'), flippedRole('OWNER')]).toEqual([
    'MEMBER',
    'VIEWER',
    'VIEWER',
  ]);
});
