// Recurring streams: their records, rules and texts, shared with the forecast and the dashboard.

export type * from './types';
export { indexOf, isGone, siblingsOf, timelineOf, topSeverity } from './rules';
export { FREQUENCY_LABEL, flagText, LIFECYCLE_LABEL, longDate } from './wording';
