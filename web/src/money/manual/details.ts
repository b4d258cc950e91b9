// The detail fields of property and vehicles, and the kinds' tiles and default balance modes.

import type { ManualAccountDetails, ManualKind } from '../accounts/types';
import type { BalanceMode } from './types';

export interface DetailField {
  key: keyof ManualAccountDetails;
  label: string;
  /** Asks for a numeric keyboard. */
  numeric: boolean;
}

export const DETAIL_FIELDS: Partial<Record<ManualKind, readonly DetailField[]>> = {
  PROPERTY: [
    { key: 'address', label: 'Street address', numeric: false },
    { key: 'city', label: 'City', numeric: false },
    { key: 'state', label: 'State', numeric: false },
    { key: 'postalCode', label: 'ZIP', numeric: true },
  ],
  VEHICLE: [
    { key: 'year', label: 'Year', numeric: true },
    { key: 'make', label: 'Make', numeric: false },
    { key: 'model', label: 'Model', numeric: false },
    { key: 'bodyType', label: 'Body type', numeric: false },
  ],
};

/** The kinds debts can secure; their wizard has a third step. */
export const SECURABLE: readonly ManualKind[] = ['PROPERTY', 'VEHICLE'];

export const KIND_TILES: ReadonlyArray<{
  kind: ManualKind;
  label: string;
  balanceMode: BalanceMode;
}> = [
  { kind: 'CASH', label: 'Cash', balanceMode: 'LEDGER' },
  { kind: 'PROPERTY', label: 'Property', balanceMode: 'VALUATION' },
  { kind: 'VEHICLE', label: 'Vehicles', balanceMode: 'VALUATION' },
  { kind: 'CRYPTO', label: 'Crypto', balanceMode: 'VALUATION' },
  { kind: 'LOAN', label: 'Loans', balanceMode: 'VALUATION' },
  { kind: 'OTHER', label: 'Other', balanceMode: 'VALUATION' },
];

export const defaultBalanceMode = (kind: ManualKind): BalanceMode =>
  KIND_TILES.find((tile) => tile.kind === kind)?.balanceMode ?? 'VALUATION';

/** Texts of the detail fields, empty for a missing detail. */
export type DetailTexts = Partial<Record<keyof ManualAccountDetails, string>>;

export const INVALID_YEAR = 'Enter a four-digit year, like 2019.';

/**
 * The details typed for a kind: trimmed, empty ones skipped, "Year" a whole number from 1900 to
 * 2100 sent as a number. Null details when nothing is filled; "invalid" for a bad year.
 */
export function parseDetails(
  kind: ManualKind,
  texts: DetailTexts,
): { ok: true; details: Record<string, string | number> | null } | { ok: false } {
  const fields = DETAIL_FIELDS[kind] ?? [];
  const details: Record<string, string | number> = {};
  for (const field of fields) {
    const text = (texts[field.key] ?? '').trim();
    if (text === '') continue;
    if (field.key === 'year') {
      if (!/^\d+$/.test(text)) return { ok: false };
      const year = Number(text);
      if (year < 1900 || year > 2100) return { ok: false };
      details.year = year;
    } else {
      details[field.key] = text;
    }
  }
  return { ok: true, details: Object.keys(details).length === 0 ? null : details };
}

/** The texts the edit form starts from: each detail as text, missing ones empty. */
export function detailTexts(details: ManualAccountDetails | null): DetailTexts {
  const texts: DetailTexts = {};
  if (!details) return texts;
  for (const [key, value] of Object.entries(details)) {
    if (value !== null)
      texts[key as keyof ManualAccountDetails] = String(value);
  }
  return texts;
}

/** True when two sets of details say the same. */
export function sameDetails(a: object | null, b: object | null): boolean {
  const norm = (value: object | null) =>
    JSON.stringify(
      Object.entries(value ?? {})
        .filter(([, v]) => v !== null && v !== undefined)
        .sort(([x], [y]) => (x < y ? -1 : 1)),
    );
  return norm(a) === norm(b);
}
