// The places the ledger keeps for the transaction detail, the bulk bar, the export menu and the
// transfer review, which are drawn by their own feature. The page passes each what it needs and
// takes back what they report.

import type { ReactNode } from 'react';
import type { QueryValue } from '../../api';
import type { TransactionDetail } from './types';

/** What the detail (and the transfer review) report to the ledger. */
export type LedgerReport =
  /** A note or hide change: the updated record. */
  | { kind: 'changed'; transaction: TransactionDetail }
  | { kind: 'split' }
  | { kind: 'unpaired' }
  | { kind: 'paired' }
  | { kind: 'manual-edit' }
  | { kind: 'manual-delete' };

export interface DetailSlotProps {
  transactionId: string;
  categories: readonly string[];
  onReport: (report: LedgerReport) => void;
  onClose: () => void;
}

export interface BulkBarSlotProps {
  selectedIds: readonly string[];
  categories: readonly string[];
  /** Empties the selection ("Clear selection", and after a bulk change). */
  onClearSelection: () => void;
  /** Loads the list again after a bulk change. */
  onReload: () => void;
}

export interface TransferReviewSlotProps {
  onReport: (report: LedgerReport) => void;
  onClose: () => void;
}

export interface LedgerSlots {
  /** The export menu, last in the filter bar; given the ledger query without its page. */
  renderExport?: (query: Record<string, QueryValue>) => ReactNode;
  /** The detail of the open transaction. */
  renderDetail?: (props: DetailSlotProps) => ReactNode;
  /** Shown while at least one row is selected. */
  renderBulkBar?: (props: BulkBarSlotProps) => ReactNode;
  /** Shown while the transfer review is open. */
  renderTransferReview?: (props: TransferReviewSlotProps) => ReactNode;
}
