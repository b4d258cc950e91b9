// The household's savings as the service answers every savings call. Amounts are integer cents.

export type { Goal, GoalFields, PoolAccount, Savings } from '@service/planning/savings/schemas';
