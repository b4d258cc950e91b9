// The import calls of a manual account.

import { apiRequest, jsonRequest } from '../../../api';
import type { CsvMapping, ImportFile, ImportPreview, ImportResult, ImportStatus } from './types';

const base = (accountId: string) =>
  `/api/plaid/manual/accounts/${encodeURIComponent(accountId)}/import`;

export function loadImportStatus(accountId: string): Promise<ImportStatus> {
  return apiRequest<ImportStatus>(base(accountId));
}

export function previewImport(
  accountId: string,
  file: ImportFile,
  mapping: CsvMapping | null,
  /** For a CSV without a mapping: the separator to read its first lines with. */
  delimiter?: CsvMapping['delimiter'],
): Promise<ImportPreview> {
  return jsonRequest<ImportPreview>(`${base(accountId)}/preview`, 'POST', { ...file, mapping, ...(delimiter ? { delimiter } : {}) });
}

export function runImport(
  accountId: string,
  file: ImportFile,
  mapping: CsvMapping | null,
  separate: readonly number[],
): Promise<ImportResult> {
  return jsonRequest<ImportResult>(base(accountId), 'POST', { ...file, mapping, separate });
}

export async function undoLastImport(accountId: string): Promise<void> {
  await apiRequest(`${base(accountId)}/last`, { method: 'DELETE' });
}
