import { useEffect, useState } from 'react';
import { Link } from 'react-router';
import { categoryLabel, formatMoney } from '../../app/format';
import { loadCardTransactions } from './api';
import { cardGeometry, cardQuery, projection } from './rules';
import type { BudgetEntry, BudgetsMonth, CardTransactions } from './types';
import './budgets.css';

export interface BudgetCardProps {
  entry: BudgetEntry;
  month: BudgetsMonth;
  onEdit: () => void;
}

/** The latest transactions of a card's category in the month; nothing while loading or after a failure. */
function CardRows({ category, month }: { category: string; month: string }) {
  const key = `${category}|${month}`;
  const [loaded, setLoaded] = useState<{ key: string; list: CardTransactions } | null>(null);
  useEffect(() => {
    let live = true;
    loadCardTransactions(category, month).then(
      (list) => {
        if (live) setLoaded({ key: `${category}|${month}`, list });
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [category, month]);

  const list = loaded?.key === key ? loaded.list : null;
  if (list === null) return null;
  if (list.rows.length === 0) return <p className="budget-card-empty muted">No transactions yet</p>;
  return (
    <>
      <ul className="budget-card-rows">
        {list.rows.slice(0, 3).map((row) => (
          <li key={row.id}>
            <span className="budget-card-row-name">{row.merchantName ?? row.name}</span>
            <span className="num">{formatMoney(Math.abs(row.amountCents))}</span>
          </li>
        ))}
      </ul>
      {list.total > 3 && (
        <Link className="budget-card-all" to={`/transactions?${cardQuery(category, month)}`}>
          {`View all ${String(list.total)}`}
        </Link>
      )}
    </>
  );
}

/** One budgeted category: spend against the limit, the bar with today's marker, and the pace. */
export function BudgetCard({ entry, month, onEdit }: BudgetCardProps) {
  const { fillPercent, tickPercent, state } = cardGeometry(entry, month);
  const pace = projection(entry, month);
  const name = categoryLabel(entry.category);
  return (
    <article
      className={`budget-card budget-card-${state}`}
      aria-label={name}
      data-state={state}
      data-category={entry.category}
    >
      <div className="budget-card-head">
        <h3 className="budget-card-name">{name}</h3>
        <span className="budget-card-figures">
          <span className="num budget-card-spent">{formatMoney(entry.spentCents)}</span>{' '}
          <button
            type="button"
            className="budget-card-limit num"
            aria-label={`Edit limit for ${name}`}
            onClick={onEdit}
          >
            {`of ${formatMoney(entry.limitCents)}`}
          </button>
        </span>
      </div>
      <div
        className="budget-bar"
        role="meter"
        aria-label={`${name} spent`}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(fillPercent)}
      >
        <span className="budget-bar-fill" style={{ width: `${String(fillPercent)}%` }} />
        {tickPercent !== null && (
          <span
            className="budget-bar-tick"
            style={{ left: `${String(tickPercent)}%` }}
            aria-hidden="true"
          />
        )}
      </div>
      {entry.over ? (
        <p className="budget-card-pace negative">{`${formatMoney(-entry.remainingCents)} over`}</p>
      ) : (
        pace && (
          <p
            className={
              pace.overByCents > 0 ? 'budget-card-pace negative' : 'budget-card-pace muted'
            }
          >
            {`${formatMoney(pace.dailyCents)} a day · heading for ${formatMoney(pace.projectedCents)}`}
          </p>
        )
      )}
      <CardRows category={entry.category} month={month.month} />
    </article>
  );
}
