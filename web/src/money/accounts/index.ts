// Account records and the rules that turn them into values, labels and statuses; shared by the
// Accounts page, the dashboard and the other money screens.

export * from './types';
export {
  isDebt,
  netWorthSummary,
  signedValue,
  splitAccounts,
  totalOf,
  type NetWorthSummary,
} from './values';
export { codeLabel, fullLabel, normalizeCode, shortLabel, typeLabel } from './typeLabels';
export { accountIconKey, manualKindIconKey, type AccountIconKey } from './icons';
export {
  expiryText,
  institutionAction,
  institutionStatus,
  type InstitutionAction,
  type InstitutionStatus,
  type StatusMarker,
  type StatusTone,
} from './status';
export {
  COLLAPSED_STORAGE_KEY,
  readCollapsed,
  setAllCollapsed,
  toggleCollapsed,
  writeCollapsed,
} from './collapsed';
export { acrossLine, countOf, detailsSummary, syncAllFailureDetail, totalsLine } from './wording';
