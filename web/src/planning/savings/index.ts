// The savings page: goals filled in order from a pool of accounts.

export type { Goal, GoalFields, PoolAccount, Savings } from './types';
export { fillingGoalId, goalBadge, goalStatus, monthYear, type Status, type Tone } from './wording';
