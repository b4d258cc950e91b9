// The ledger's detail panel, split editor, bulk bar, export menu and transfer review, and the
// Transactions page that draws them.

export { default as LedgerPage } from './LedgerPage';
export { BulkBar } from './BulkBar';
export { ExportMenu } from './ExportMenu';
export { TransactionDetailPanel } from './TransactionDetailPanel';
export { TransferReview } from './TransferReview';
