export { default as DebtsPage } from './DebtsPage';
export { buildPlan, simulate, orderDebts, monthlyInterest } from './payoff';
export type { PlanFigures, Schedule, Lane, PayoffRun } from './payoff';
export type { Debt, DebtsResponse, WorkingPlan, Strategy } from './types';
