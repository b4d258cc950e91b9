// The savings page's rules that change data: moving a goal, the pool dialog's order of ids, and
// reading the goal dialog.

import { parseMoney } from '../../app/format';
import type { GoalFields, Savings } from './types';

/**
 * The savings with goal `id` moved one place up (-1) or down (+1), or null when it cannot move
 * that way. Positions follow the new order.
 */
export function movedGoal(savings: Savings, id: string, step: -1 | 1): Savings | null {
  const from = savings.goals.findIndex((goal) => goal.id === id);
  const to = from + step;
  if (from < 0 || to < 0 || to >= savings.goals.length) return null;
  const goals = [...savings.goals];
  const [goal] = goals.splice(from, 1);
  if (!goal) return null;
  goals.splice(to, 0, goal);
  return { ...savings, goals: goals.map((item, position) => ({ ...item, position })) };
}

/** The pool dialog's ticked ids, in the order they were ticked: ticking appends, unticking removes. */
export function toggleTick(chosen: readonly string[], id: string): string[] {
  return chosen.includes(id) ? chosen.filter((other) => other !== id) : [...chosen, id];
}

/**
 * The ids the pool dialog sends: the accounts in the pool at opening that are still ticked, in
 * account order, then those ticked since, in the order they were ticked.
 */
export function poolIds(
  accounts: ReadonlyArray<{ id: string; inPool: boolean }>,
  chosen: readonly string[],
): string[] {
  const initial = accounts.filter((a) => a.inPool && chosen.includes(a.id)).map((a) => a.id);
  return [...initial, ...chosen.filter((id) => !initial.includes(id))];
}

export const NAME_MAX = 60;

/** The goal dialog's fields as sent, or the message that stops it. */
export function readGoalForm(
  name: string,
  target: string,
  date: string,
): { fields: GoalFields } | { error: string; field: 'name' | 'target' } {
  const trimmed = name.trim();
  if (trimmed === '') return { error: 'Give the goal a name.', field: 'name' };
  const targetCents = parseMoney(target);
  // A positive amount below half a cent is no target either.
  if (targetCents === null || targetCents <= 0)
    return { error: 'Enter a target above zero.', field: 'target' };
  const targetDate = date.trim();
  return {
    fields: { name: trimmed, targetCents, targetDate: targetDate === '' ? null : targetDate },
  };
}
