// The detail's, the bulk bar's, the export's and the transfer review's calls to the service.

import { apiRequest, apiUrl, errorMessage, jsonRequest, type QueryValue } from '../../api';
import { withAuth } from '../../desktop/session';
import type { TransactionDetail, TransactionSplit } from '../transactions';
import { exportFileName, exportPath, type ExportFormat } from './exportFile';

const transaction = (id: string) => `/api/plaid/transactions/${encodeURIComponent(id)}`;

export function loadDetail(id: string, signal?: AbortSignal): Promise<TransactionDetail> {
  return apiRequest<TransactionDetail>(transaction(id), signal ? { signal } : {});
}

export function saveNote(id: string, note: string): Promise<TransactionDetail> {
  return jsonRequest<TransactionDetail>(transaction(id), 'PATCH', { note });
}

export function setHidden(id: string, hidden: boolean): Promise<TransactionDetail> {
  return jsonRequest<TransactionDetail>(transaction(id), 'PATCH', { hidden });
}

export function saveSplit(id: string, parts: TransactionSplit[]): Promise<TransactionDetail> {
  return jsonRequest<TransactionDetail>(`${transaction(id)}/splits`, 'PUT', { parts });
}

export function removeSplit(id: string): Promise<TransactionDetail> {
  return apiRequest<TransactionDetail>(`${transaction(id)}/splits`, { method: 'DELETE' });
}

export async function unpair(pairId: string): Promise<void> {
  await apiRequest(`/api/plaid/transactions/pairs/${encodeURIComponent(pairId)}`, {
    method: 'DELETE',
  });
}

export interface BulkAnswer {
  updated: number;
  /** Selected transactions left unchanged because they are split. */
  skipped: number;
}

export function bulkCategorize(ids: readonly string[], userCategory: string): Promise<BulkAnswer> {
  return jsonRequest<BulkAnswer>('/api/plaid/transactions/bulk', 'PATCH', { ids, userCategory });
}

/** One transaction of a transfer review group. */
export interface ReviewTransaction {
  id: string;
  name: string;
  accountName: string;
  date: string;
  amountCents: number;
}

/** An outflow and the inflows that could be its other half. */
export interface ReviewGroup {
  outflow: ReviewTransaction;
  inflows: ReviewTransaction[];
}

export function loadReview(signal?: AbortSignal): Promise<ReviewGroup[]> {
  return apiRequest<ReviewGroup[]>(
    '/api/plaid/transactions/pairs/review',
    signal ? { signal } : {},
  );
}

export async function pair(outflowId: string, inflowId: string): Promise<void> {
  await jsonRequest('/api/plaid/transactions/pairs', 'POST', { outflowId, inflowId });
}

/** Leaves the outflow unpaired: none of its possible inflows is offered for it again. */
export async function leaveUnpaired(outflowId: string): Promise<void> {
  await jsonRequest('/api/plaid/transactions/pairs/review/dismiss', 'POST', { outflowId });
}

/** An export that did not give a file: the service's refusal, or no answer at all. */
export class ExportError extends Error {
  override name = 'ExportError';
  constructor(
    message: string,
    /** The HTTP status of a refusal; null when the request did not get an answer. */
    readonly status: number | null,
    readonly detail?: string,
  ) {
    super(message);
  }
}

/**
 * Downloads the filtered ledger as a file. A plain request (not the API client), so that the
 * body is taken as it is; the file is saved under its range's name.
 */
export async function downloadExport(
  query: Record<string, QueryValue>,
  format: ExportFormat,
): Promise<void> {
  let response: Response;
  let body: Blob;
  try {
    response = await fetch(apiUrl(exportPath(query, format)), withAuth());
    if (!response.ok) {
      throw new ExportError(`Export failed (HTTP ${String(response.status)})`, response.status);
    }
    body = await response.blob();
  } catch (failure) {
    if (failure instanceof ExportError) throw failure;
    throw new ExportError('Export failed', null, errorMessage(failure));
  }
  const url = URL.createObjectURL(body);
  try {
    const link = document.createElement('a');
    link.href = url;
    link.download = exportFileName(query, format);
    link.rel = 'noopener';
    link.style.display = 'none';
    document.body.append(link);
    link.click();
    link.remove();
  } finally {
    // The download has taken the object by the time the click returns; a moment later is safe.
    setTimeout(() => {
      URL.revokeObjectURL(url);
    }, 10_000);
  }
}
