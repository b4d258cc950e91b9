import { categoryLabel, formatMoney } from '../../app/format';
import type { Preset } from './query';
import type { TransactionSummary } from './types';
import { rangeLabel, summaryLabels, uncategorizedLines } from './wording';
import './transactions.css';

export interface SummaryPanelProps {
  summary: TransactionSummary;
  preset: Preset;
  /** The account filter names a linked loan account. */
  loan: boolean;
  uncategorizedOnly: boolean;
  onToggleUncategorized: () => void;
}

/** Totals of the whole filtered set: net flow (or a loan's balance change), where it went. */
export function SummaryPanel({
  summary,
  preset,
  loan,
  uncategorizedOnly,
  onToggleUncategorized,
}: SummaryPanelProps) {
  const labels = summaryLabels(loan);
  const top = summary.topCategories;
  const largest = top[0]?.cents ?? 0;
  const [countLine, spentLine] = uncategorizedLines(
    summary.uncategorizedCount,
    summary.uncategorizedOutCents,
  );
  // The toggle stays while it is on, so that the switch can always be turned off again.
  const showUncategorized = summary.uncategorizedCount > 0 && (!loan || uncategorizedOnly);

  return (
    <aside className="txn-summary" aria-label="Summary">
      <section className="txn-summary-card" aria-labelledby="txn-summary-heading">
        <h2 className="txn-summary-heading" id="txn-summary-heading">
          {labels.heading}
        </h2>
        <p
          className={summary.netCents < 0 ? 'txn-summary-net num negative' : 'txn-summary-net num'}
        >
          {formatMoney(summary.netCents)}
        </p>
        <p className="txn-summary-range">{rangeLabel(preset)}</p>
        <dl className="txn-summary-figures">
          <div>
            <dt>{labels.inLabel}</dt>
            <dd className="num positive">{formatMoney(summary.inCents)}</dd>
          </div>
          <div>
            <dt>{labels.outLabel}</dt>
            <dd className="num">{formatMoney(-summary.outCents)}</dd>
          </div>
          {summary.transferCents > 0 && (
            <div>
              <dt>Transfers</dt>
              <dd className="num">{formatMoney(summary.transferCents)}</dd>
            </div>
          )}
          <div>
            <dt>Transactions</dt>
            <dd className="num">{summary.count.toLocaleString('en-US')}</dd>
          </div>
        </dl>
      </section>

      {!loan && top.length > 0 && (
        <section className="txn-summary-card" aria-labelledby="txn-where-heading">
          <h2 className="txn-summary-subheading" id="txn-where-heading">
            Where it went
          </h2>
          <ul className="txn-where">
            {top.map((entry) => (
              <li key={entry.category} className="txn-where-row">
                <span className="txn-where-label">{categoryLabel(entry.category)}</span>
                <span className="txn-where-amount num">{formatMoney(entry.cents)}</span>
                <span className="txn-where-track" aria-hidden="true">
                  <span
                    className="txn-where-bar"
                    style={{ width: `${String(largest > 0 ? (entry.cents / largest) * 100 : 0)}%` }}
                  />
                </span>
              </li>
            ))}
          </ul>
        </section>
      )}

      {showUncategorized && (
        <button
          type="button"
          className="txn-uncategorized"
          aria-pressed={uncategorizedOnly}
          onClick={onToggleUncategorized}
        >
          <span className="txn-uncategorized-count">{countLine}</span>
          <span className="txn-uncategorized-spent">{spentLine}</span>
          <span className="txn-uncategorized-action">
            {uncategorizedOnly ? 'Show all ←' : 'Review →'}
          </span>
        </button>
      )}
    </aside>
  );
}
