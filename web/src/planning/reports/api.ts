// The reports page's calls to the service.

import { apiRequest, apiUrl, UnauthorizedError, withAuth } from '../../api';
import type { MonthInsights, ReportMonths } from './types';

export function loadReportMonths(): Promise<ReportMonths> {
  return apiRequest<ReportMonths>('/api/reports/months');
}

export function loadMonthInsights(month: string): Promise<MonthInsights> {
  return apiRequest<MonthInsights>(`/api/reports/monthly/${month}/insights`);
}

/**
 * The report of `month` as PDF bytes. A plain request, not a JSON one: a 401 fails with
 * `UnauthorizedError`, any other failure status with "HTTP <status>".
 */
export async function loadReportPdf(month: string, signal: AbortSignal): Promise<Blob> {
  const response = await fetch(apiUrl(`/api/reports/monthly/${month}/pdf`), withAuth({ signal }));
  if (response.status === 401) throw new UnauthorizedError();
  if (!response.ok) throw new Error(`HTTP ${String(response.status)}`);
  // Typed as a PDF whatever the answer said, so a viewer never takes it for anything else.
  return new Blob([await response.arrayBuffer()], { type: 'application/pdf' });
}
