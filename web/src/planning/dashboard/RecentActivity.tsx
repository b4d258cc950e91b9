import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { Transaction } from '../../money/transactions';
import { TransactionRow } from '../../money/transactions/TransactionRow';
import '../../money/transactions/transactions.css';
import '../planning.css';
import './dashboard.css';

export const RECENT_ROWS = 15;

interface RecentActivityProps {
  rows: Transaction[] | null;
  /** The trimmed text the rows answer (the field may have moved on since). */
  searched: string;
  search: string;
  onSearch: (text: string) => void;
}

/** The latest transactions with a search that keeps the block's height while it is used. */
export function RecentActivity({ rows, searched, search, onSearch }: RecentActivityProps) {
  const ref = useRef<HTMLElement>(null);
  const [minHeight, setMinHeight] = useState<number | undefined>(undefined);
  const searching = search !== '';
  const heightBefore = useRef(0);
  useLayoutEffect(() => {
    if (!searching && ref.current) heightBefore.current = ref.current.offsetHeight;
  });
  useEffect(() => {
    setMinHeight(searching ? heightBefore.current : undefined);
  }, [searching]);
  const shown = rows?.slice(0, RECENT_ROWS) ?? [];
  return (
    <section
      ref={ref}
      className="planning-card recent"
      aria-labelledby="recent-title"
      data-tour="activity"
      data-loading={rows === null ? '' : undefined}
      style={{ minHeight }}
    >
      <div className="insight-top">
        <h2 id="recent-title" className="planning-card-title">
          Recent Activity
        </h2>
        {rows !== null && (rows.length > 0 || search !== '') && (
          <div className="recent-tools">
            <span className="muted">
              {shown.length} {shown.length === 1 ? 'transaction' : 'transactions'}
            </span>
            <input
              className="input"
              type="search"
              placeholder="Search"
              aria-label="Search recent activity"
              value={search}
              onChange={(e) => {
                onSearch(e.target.value);
              }}
            />
          </div>
        )}
      </div>
      {rows !== null && rows.length === 0 && searched !== '' && (
        <p className="muted">No transactions match “{searched}”.</p>
      )}
      {rows !== null && rows.length === 0 && searched === '' && (
        <p className="muted">No transactions yet.</p>
      )}
      {shown.length > 0 && (
        <ul className="txn-rows recent-list">
          {shown.map((transaction) => (
            <TransactionRow key={transaction.id} transaction={transaction} />
          ))}
        </ul>
      )}
    </section>
  );
}
