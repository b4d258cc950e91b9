import { useRef, useState } from 'react';
import { Link } from 'react-router';
import { formatMoney, sinceSync } from '../../app/format';
import {
  institutionStatus,
  signedValue,
  splitAccounts,
  totalOf,
  type PlaidItem,
} from '../../money/accounts';
import { StatusMarker } from '../../money/accounts/StatusMarker';
import '../planning.css';
import './dashboard.css';

const TOOLTIP_DELAY_MS = 120;
const plural = (n: number, word: string) => `${String(n)} ${word}${n === 1 ? '' : 's'}`;

/** Linked institutions with their status, account count and signed total. */
export function AccountsCard({
  items,
  loading,
  accountCount,
}: {
  items: PlaidItem[];
  /** The institutions are still on their way. */
  loading: boolean;
  accountCount: number;
}) {
  return (
    <section
      className="planning-card insight-card"
      aria-labelledby="accounts-card-title"
      data-loading={loading ? '' : undefined}
    >
      <div className="insight-top">
        <h2 id="accounts-card-title" className="planning-card-title">
          Accounts
        </h2>
        {items.length > 0 && <Link to="/accounts">View all {accountCount} →</Link>}
      </div>
      {items.length === 0 ? (
        <p className="muted">No accounts connected yet.</p>
      ) : (
        <ul className="accounts-card-rows">
          {items.map((item) => (
            <AccountsCardRow key={item.id} item={item} />
          ))}
        </ul>
      )}
    </section>
  );
}

function AccountsCardRow({ item }: { item: PlaidItem }) {
  const [open, setOpen] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const status = institutionStatus(item);
  const total = totalOf(item.accounts);
  const { assets, debts } = splitAccounts(item.accounts);
  const tooltipId = `accounts-card-tip-${item.id}`;
  const close = () => {
    if (timer.current) clearTimeout(timer.current);
    setOpen(false);
  };
  return (
    <li className="accounts-card-row">
      <Link
        to="/accounts"
        aria-describedby={open ? tooltipId : undefined}
        onMouseEnter={() => {
          timer.current = setTimeout(() => {
            setOpen(true);
          }, TOOLTIP_DELAY_MS);
        }}
        onMouseLeave={close}
        onFocus={() => {
          setOpen(true);
        }}
        onBlur={close}
        onKeyDown={(event) => {
          if (event.key === 'Escape') close();
        }}
      >
        <span className="accounts-card-name">
          <StatusMarker
            marker={status.marker}
            {...(status.tone === 'none' ? { label: status.text } : {})}
          />
          {status.tone !== 'none' && (
            <span className="acct-status-text accounts-card-status" data-tone={status.tone}>
              {status.text}
              <span aria-hidden="true"> ·</span>{' '}
            </span>
          )}
          <span className="accounts-card-institution">{item.institutionName}</span>
        </span>
        <span className="muted">{plural(item.accountCount, 'account')}</span>
        <span className={total < 0 ? 'negative' : undefined}>{formatMoney(total)}</span>
      </Link>
      {open && (
        <div id={tooltipId} role="tooltip" className="accounts-card-tooltip">
          {(
            [
              ['Assets', assets],
              ['Debts', debts],
            ] as const
          ).map(
            ([title, list]) =>
              list.length > 0 && (
                <div key={title} className="tooltip-group">
                  <div className="tooltip-group-head">
                    <strong>{title}</strong>
                    <span>{formatMoney(totalOf(list))}</span>
                  </div>
                  {list.slice(0, 3).map((account) => (
                    <div key={account.id} className="tooltip-account">
                      <span>{account.name}</span>
                      <span>{formatMoney(signedValue(account))}</span>
                    </div>
                  ))}
                  {list.length > 3 && <div className="muted">+{list.length - 3} more</div>}
                </div>
              ),
          )}
          <div className="muted">
            {item.lastSyncedAt ? `Synced ${sinceSync(item.lastSyncedAt)}` : 'Never synced'}
          </div>
        </div>
      )}
    </li>
  );
}
