import { Plus, Trash2 } from 'lucide-react';
import { formatRate } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { AccountIcon } from './AccountIcon';
import { AccountCard } from './AccountCard';
import { AccountRowFace, SignedMoney } from './AccountRow';
import { manualKindIconKey } from './icons';
import { shortLabel } from './typeLabels';
import {
  widenManualAccount,
  type ManualAccount,
  type ManualAccountGroup,
  type SecuredDebt,
} from './types';
import { addKindLabel, countOf, detailsSummary } from './wording';
import './accounts.css';

export interface ManualGroupCardProps {
  group: ManualAccountGroup;
  collapsed: boolean;
  onToggle: () => void;
  /** Opens the new-account wizard preset to this group's kind. */
  onAdd: () => void;
  /** Opens the panel of one manual account. */
  onOpen: (account: ManualAccount) => void;
  onDelete: (account: ManualAccount) => void;
}

function SecuredDebtLine({ debt }: { debt: SecuredDebt }) {
  return (
    <li className="acct-secured">
      <span className="acct-secured-name">
        {debt.name}
        {debt.interestRateBps !== null && (
          <span className="acct-secured-rate num"> {formatRate(debt.interestRateBps)} APR</span>
        )}
      </span>
      {debt.currentCents === null ? (
        <span className="muted">No value recorded</span>
      ) : (
        <SignedMoney cents={-debt.currentCents + 0} />
      )}
    </li>
  );
}

function ManualAccountRow({
  account,
  onOpen,
  onDelete,
}: {
  account: ManualAccount;
  onOpen: () => void;
  onDelete: () => void;
}) {
  const widened = widenManualAccount(account);
  const hasSecured = account.securedDebts.length > 0;
  return (
    <li className="acct-row">
      <div className="acct-row-line">
        <button type="button" className="acct-row-main" onClick={onOpen}>
          <AccountRowFace
            account={widened}
            subline={detailsSummary(account) ?? shortLabel(widened)}
            iconKey={manualKindIconKey(account.kind)}
          />
        </button>
        <button
          type="button"
          className="acct-row-delete"
          aria-label={`Delete ${account.name}`}
          title="Delete account"
          data-writes=""
          onClick={onDelete}
        >
          <Trash2 aria-hidden="true" />
        </button>
      </div>
      {hasSecured && (
        <ul className="acct-secured-list" aria-label={`Secured by ${account.name}`}>
          {account.securedDebts.map((debt) => (
            <SecuredDebtLine key={debt.id} debt={debt} />
          ))}
          {account.equityCents !== null && (
            <li className="acct-secured acct-equity">
              <span className="acct-secured-name">Equity</span>
              <SignedMoney cents={account.equityCents} />
            </li>
          )}
        </ul>
      )}
    </li>
  );
}

/** One kind of manual account: its total, an add button and the accounts. */
export function ManualGroupCard({
  group,
  collapsed,
  onToggle,
  onAdd,
  onOpen,
  onDelete,
}: ManualGroupCardProps) {
  return (
    <AccountCard
      icon={<AccountIcon iconKey={manualKindIconKey(group.kind)} />}
      title={group.label}
      meta={countOf(group.accounts.length, 'account')}
      totalCents={group.totalCents}
      actions={
        <Button kind="secondary" className="acct-action" onClick={onAdd}>
          <Plus aria-hidden="true" />
          {addKindLabel(group.kind)}
        </Button>
      }
      collapsed={collapsed}
      onToggle={onToggle}
      empty={group.accounts.length === 0}
    >
      <ul className="acct-rows">
        {group.accounts.map((account) => (
          <ManualAccountRow
            key={account.id}
            account={account}
            onOpen={() => {
              onOpen(account);
            }}
            onDelete={() => {
              onDelete(account);
            }}
          />
        ))}
      </ul>
    </AccountCard>
  );
}
