import { Ellipsis } from 'lucide-react';
import { useCallback, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { flushSync } from 'react-dom';
import { categoryLabel, formatMoney } from '../../app/format';
import { rowActions, type RowActionKey } from './actions';
import { RowActionsMenu } from './RowActionsMenu';
import type { Transaction } from './types';
import { accountLabel, initialsOf, titleOf } from './wording';
import './transactions.css';

/** The logo when there is one and it loads; otherwise the two initials. */
export function TransactionLogo({
  transaction,
}: {
  transaction: Pick<Transaction, 'logoUrl' | 'merchantName' | 'name'>;
}) {
  const [failed, setFailed] = useState<string | null>(null);
  const { logoUrl } = transaction;
  if (logoUrl && failed !== logoUrl) {
    return (
      <img
        className="txn-logo"
        src={logoUrl}
        alt=""
        onError={() => {
          setFailed(logoUrl);
        }}
      />
    );
  }
  return (
    <span className="txn-logo txn-initials" aria-hidden="true">
      {initialsOf(transaction)}
    </span>
  );
}

/** A category as a chip: solid when categorised, dashed "Uncategorized" otherwise. */
export function CategoryChip({ category }: { category: string | null }) {
  return (
    <span className="txn-chip" data-uncategorized={category ? undefined : ''}>
      {categoryLabel(category)}
    </span>
  );
}

function Amount({ cents }: { cents: number }) {
  return (
    <span className={cents > 0 ? 'txn-amount num positive' : 'txn-amount num'}>
      {formatMoney(cents)}
    </span>
  );
}

export interface TransactionRowMenu {
  /** The household is view-only: only the actions that change nothing are offered. */
  viewOnly: boolean;
  /** An action was chosen; `anchor` is the row's actions button, for a popover it opens. */
  /** `returnTo`: where the focus goes when what the action opens closes (else `anchor`). */
  onAction: (key: RowActionKey, anchor: HTMLElement, returnTo?: HTMLElement) => void;
}

export interface TransactionRowProps {
  transaction: Transaction;
  /** The institution and account line; on unless turned off. */
  showAccount?: boolean;
  /** With `onToggleSelect`, the row has a selection box. */
  selected?: boolean;
  /** The box was ticked; `shift` tells whether Shift was held. */
  onToggleSelect?: (shift: boolean) => void;
  /** Opens the detail: on a click of the row, or Enter or Space on it. */
  onOpen?: () => void;
  /** The actions button and its menu. */
  menu?: TransactionRowMenu;
  /** A write on this row is running. */
  busy?: boolean;
}

/**
 * One transaction: logo or initials, title with its markers, the account and category line, the
 * signed amount and, where the page provides them, a selection box, the actions menu and opening
 * the detail. A split transaction lists its parts underneath.
 */
export function TransactionRow({
  transaction: t,
  showAccount = true,
  selected = false,
  onToggleSelect,
  onOpen,
  menu,
  busy = false,
}: TransactionRowProps) {
  const rowRef = useRef<HTMLLIElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const [menuOpen, setMenuOpen] = useState(false);
  const title = titleOf(t);
  const split = t.splits.length > 0;

  const closeMenu = useCallback((returnFocus: boolean) => {
    setMenuOpen(false);
    if (returnFocus) buttonRef.current?.focus();
  }, []);

  // A row that becomes busy takes its menu with it.
  if (menuOpen && busy) setMenuOpen(false);

  const open = onOpen
    ? (event: MouseEvent) => {
        // Clicks on the box, the actions and the menu are theirs.
        if ((event.target as Element).closest('.txn-select, .txn-actions, .txn-chip-button'))
          return;
        onOpen();
      }
    : undefined;
  const onKeyDown = onOpen
    ? (event: KeyboardEvent) => {
        if (event.target !== event.currentTarget) return;
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          onOpen();
        }
      }
    : undefined;

  return (
    <li
      ref={rowRef}
      className="txn-row"
      data-id={t.id}
      data-selected={selected ? '' : undefined}
      data-busy={busy ? '' : undefined}
      data-menu-open={menuOpen ? '' : undefined}
      data-opens={onOpen ? '' : undefined}
      onClick={open}
    >
      <div className="txn-row-line">
        <span className="txn-lead" data-selectable={onToggleSelect ? '' : undefined}>
          <TransactionLogo transaction={t} />
          {onToggleSelect && (
            <label className="txn-select">
              <input
                type="checkbox"
                aria-label={`Select ${title}`}
                checked={selected}
                onChange={(event) => {
                  const native = event.nativeEvent;
                  onToggleSelect(native instanceof MouseEvent && native.shiftKey);
                }}
              />
            </label>
          )}
        </span>
        <div className="txn-main">
          <span className="txn-text">
            <span
              className="txn-title-line"
              role={onOpen ? 'button' : undefined}
              tabIndex={onOpen ? 0 : undefined}
              onKeyDown={onKeyDown}
            >
              <span className="txn-title">{title}</span>
              {t.origin === 'MANUAL' && <span className="txn-manual">Manual</span>}
              {t.pending && (
                <span className="txn-pending" role="img" aria-label="Pending" title="Pending" />
              )}
            </span>
            <span className="txn-sub">
              {showAccount && (
                <>
                  <span className="txn-account">
                    {t.institutionName} · {accountLabel(t.accountName, t.accountMask)}
                  </span>
                  <span className="txn-sep" aria-hidden="true" />
                </>
              )}
              {split ? (
                <span className="txn-chip" data-split="">
                  Split · {t.splits.length}
                </span>
              ) : menu && !menu.viewOnly ? (
                <button
                  type="button"
                  className="txn-chip txn-chip-button"
                  data-uncategorized={t.category ? undefined : ''}
                  aria-label={`Category of ${title}: ${categoryLabel(t.category)}. Change`}
                  aria-haspopup="dialog"
                  disabled={busy}
                  onClick={(event) => {
                    menu.onAction('change', event.currentTarget);
                  }}
                >
                  {categoryLabel(t.category)}
                </button>
              ) : (
                <CategoryChip category={t.category} />
              )}
            </span>
          </span>
          <Amount cents={t.amountCents} />
        </div>
        {menu && (
          <div className="txn-actions">
            <button
              ref={buttonRef}
              type="button"
              className="txn-actions-button"
              aria-label={`Actions for ${title}`}
              aria-haspopup="menu"
              aria-expanded={menuOpen}
              disabled={busy}
              onClick={() => {
                setMenuOpen((was) => !was);
              }}
            >
              <Ellipsis aria-hidden="true" />
            </button>
            {menuOpen && (
              <RowActionsMenu
                actions={rowActions(t, menu.viewOnly)}
                rowRef={rowRef}
                onClose={closeMenu}
                onChoose={(key) => {
                  // The menu is gone and the button focused before the action runs, so whatever
                  // the action opens starts from the button.
                  flushSync(() => {
                    closeMenu(true);
                  });
                  // A picker opens beside the row's category, where the user looks for it.
                  const anchor =
                    rowRef.current?.querySelector<HTMLElement>('.txn-sub .txn-chip') ??
                    buttonRef.current;
                  // The focus comes back to the actions button the user started from.
                  if (anchor) menu.onAction(key, anchor, buttonRef.current ?? undefined);
                }}
              />
            )}
          </div>
        )}
      </div>
      {split && (
        <ul className="txn-parts" aria-label={`Parts of ${title}`}>
          {t.splits.map((part, index) => (
            <li key={index} className="txn-part">
              <CategoryChip category={part.category} />
              <Amount cents={part.amountCents} />
            </li>
          ))}
        </ul>
      )}
    </li>
  );
}
