import TransactionsPage from '../transactions/TransactionsPage';
import { BulkBar } from './BulkBar';
import { ExportMenu } from './ExportMenu';
import { TransactionDetailPanel } from './TransactionDetailPanel';
import { TransferReview } from './TransferReview';
import './detail.css';

/** The Transactions page with its detail panel, bulk bar, export menu and transfer review. */
export default function LedgerPage() {
  return (
    <TransactionsPage
      renderExport={(query) => <ExportMenu query={query} />}
      renderDetail={(props) => <TransactionDetailPanel key="detail" {...props} />}
      renderBulkBar={(props) => <BulkBar {...props} />}
      renderTransferReview={(props) => <TransferReview {...props} />}
    />
  );
}
