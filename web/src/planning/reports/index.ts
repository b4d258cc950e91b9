// The monthly reports page and the rules it formats with.

export type { MonthInsights, ReportMonth, ReportMonths } from './types';
export { insightSections, monthLabel, reportFileName, trendPoints } from './rules';
