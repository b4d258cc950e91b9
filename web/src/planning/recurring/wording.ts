// Texts of the recurring page.

import type { Frequency, Lifecycle, Severity } from './types';

export const FREQUENCY_LABEL: Record<Frequency, string> = {
  UNKNOWN: 'Irregular',
  WEEKLY: 'Weekly',
  BIWEEKLY: 'Every 2 weeks',
  SEMI_MONTHLY: 'Twice a month',
  MONTHLY: 'Monthly',
  ANNUALLY: 'Yearly',
};

const FLAG_TEXT: Record<string, string> = {
  zombie: 'Still charging after cancellation',
  price_increased: 'Price went up',
  trial_converted: 'Trial converted to full price',
  new_stream: 'New',
  dormant: 'Gone quiet',
  ending_soon: 'Ends soon',
};

/** A flag's text; a key without one is shown as it is. */
export const flagText = (key: string) => FLAG_TEXT[key] ?? key;

export const LIFECYCLE_LABEL: Record<Lifecycle, string> = {
  ACTIVE: 'Active',
  CANCELLING: 'Cancelling',
  CANCELLED: 'Cancelled',
};

const LONG_DATE = new Intl.DateTimeFormat('en-US', {
  month: 'short',
  day: 'numeric',
  year: 'numeric',
  timeZone: 'UTC',
});

/** "Sep 12, 2026" from "2026-09-12", without time-zone shifts. */
export function longDate(day: string): string {
  return LONG_DATE.format(new Date(`${day}T00:00:00Z`));
}

export const showGoneLabel = (count: number) => `Show ${String(count)} cancelled or gone`;
export const noMatch = (search: string) => `No stream matches “${search.trim()}”.`;

/** What a severity dot stands for: its accessible name and its entry in the legend. */
export const SEVERITY_LABEL: Record<Severity, string> = {
  alert: 'Alert',
  warn: 'Worth a look',
  info: 'Note',
};
