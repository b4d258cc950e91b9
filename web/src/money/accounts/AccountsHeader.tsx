import { ChevronDown, Landmark, PencilLine, Plus, RefreshCw } from 'lucide-react';
import { formatMoney } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { MenuButton } from '../../app/ui/MenuButton';
import type { NetWorthSummary } from './values';
import { acrossLine, totalsLine } from './wording';
import './accounts.css';

export interface AddAccountMenuProps {
  /** The new link is being completed. */
  connecting: boolean;
  connectDisabled: boolean;
  /** The link-token request failed: Plaid cannot be used on this page. */
  linkUnavailable: boolean;
  onConnect: () => void;
  onAddManually: () => void;
}

/** "Add account": link a bank through Plaid, or add an account by hand. */
export function AddAccountMenu({
  connecting,
  connectDisabled,
  linkUnavailable,
  onConnect,
  onAddManually,
}: AddAccountMenuProps) {
  return (
    <MenuButton
      kind="primary"
      className="accounts-add"
      menuLabel="Add account"
      items={[
        {
          key: 'plaid',
          label: connecting ? 'Connecting…' : 'Connect with Plaid',
          description: linkUnavailable
            ? 'Plaid is unavailable. You can still add manually.'
            : 'Sync balances and transactions',
          icon: <Landmark />,
          disabled: connectDisabled,
          onSelect: onConnect,
        },
        {
          key: 'manual',
          label: 'Add manually',
          description: 'Track an account or asset yourself',
          icon: <PencilLine />,
          onSelect: onAddManually,
        },
      ]}
    >
      <Plus aria-hidden="true" />
      Add account
      <ChevronDown className="accounts-add-chevron" aria-hidden="true" />
    </MenuButton>
  );
}

export interface AccountsHeaderProps {
  /** Null until the institutions have loaded, and while their load failure stands. */
  summary: NetWorthSummary | null;
  institutionCount: number;
  syncing: boolean;
  syncDisabled: boolean;
  onSyncAll: () => void;
  addMenu: AddAccountMenuProps;
}

/** Net worth across every account, Sync All and the "Add account" menu. */
export function AccountsHeader({
  summary,
  institutionCount,
  syncing,
  syncDisabled,
  onSyncAll,
  addMenu,
}: AccountsHeaderProps) {
  const totals = summary && totalsLine(summary);
  return (
    <header className="accounts-header">
      <div className="accounts-net-worth">
        <p className="accounts-net-worth-label">Net Worth</p>
        {summary === null ? (
          // No figure rather than a wrong one: the accounts are loading, or failed to load.
          <p className="accounts-net-worth-value num muted">
            <span aria-hidden="true">—</span>
            <span className="visually-hidden">Not available</span>
          </p>
        ) : (
          <>
            <p
              className={
                summary.net < 0
                  ? 'accounts-net-worth-value num negative'
                  : 'accounts-net-worth-value num'
              }
            >
              {formatMoney(summary.net)}
            </p>
            {totals !== null && <p className="accounts-totals num">{totals}</p>}
            <p className="accounts-across">{acrossLine(summary.accountCount, institutionCount)}</p>
          </>
        )}
      </div>
      <div className="accounts-header-actions" data-tour="add-account">
        {institutionCount > 0 && (
          <Button kind="secondary" data-writes="" disabled={syncDisabled} onClick={onSyncAll}>
            <RefreshCw className={syncing ? 'acct-spin' : undefined} aria-hidden="true" />
            {syncing ? 'Syncing…' : 'Sync All'}
          </Button>
        )}
        <AddAccountMenu {...addMenu} />
      </div>
    </header>
  );
}
