import { Ellipsis, History, Landmark, RefreshCw, Unlink } from 'lucide-react';
import { sinceSync } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { AccountCard } from './AccountCard';
import { LinkedAccountRow, SignedMoney } from './AccountRow';
import { MenuButton } from '../../app/ui/MenuButton';
import { institutionAction, institutionStatus } from './status';
import { StatusMarker } from './StatusMarker';
import type { Account, PlaidItem } from './types';
import { splitAccounts, totalOf } from './values';
import { countOf } from './wording';
import './accounts.css';

export interface InstitutionCardProps {
  item: PlaidItem;
  collapsed: boolean;
  onToggle: () => void;
  /** Every button of the card is disabled (something is busy, or a relink is under way). */
  disabled: boolean;
  /** This item or every item is syncing. */
  syncing: boolean;
  /** This item is being relinked. */
  relinking: boolean;
  onSync: () => void;
  onRelink: (accountSelection: boolean) => void;
  onResync: () => void;
  onDisconnect: () => void;
}

function AccountSection({ title, accounts }: { title: string; accounts: Account[] }) {
  return (
    <section className="acct-section" aria-label={title}>
      <div className="acct-section-head">
        <span className="acct-section-title">{title}</span>
        <SignedMoney cents={totalOf(accounts)} />
      </div>
      <ul className="acct-rows">
        {accounts.map((account) => (
          <LinkedAccountRow key={account.id} account={account} />
        ))}
      </ul>
    </section>
  );
}

function PrimaryAction({
  item,
  disabled,
  syncing,
  relinking,
  onSync,
  onRelink,
}: Pick<
  InstitutionCardProps,
  'item' | 'disabled' | 'syncing' | 'relinking' | 'onSync' | 'onRelink'
>) {
  switch (institutionAction(item)) {
    case 'reconnect':
      return (
        <Button
          kind="secondary"
          className="acct-action"
          data-tone={institutionStatus(item).tone}
          disabled={disabled}
          onClick={() => {
            onRelink(false);
          }}
        >
          {relinking ? 'Reconnecting…' : 'Reconnect'}
        </Button>
      );
    case 'add-accounts':
      return (
        <Button
          kind="secondary"
          className="acct-action"
          data-tone="warning"
          disabled={disabled}
          onClick={() => {
            onRelink(true);
          }}
        >
          {relinking ? 'Adding…' : 'Add accounts'}
        </Button>
      );
    case 'sync':
      return (
        <Button kind="secondary" className="acct-action" disabled={disabled} onClick={onSync}>
          <RefreshCw className={syncing ? 'acct-spin' : undefined} aria-hidden="true" />
          {syncing ? 'Syncing…' : 'Sync Now'}
        </Button>
      );
  }
}

/** One linked institution: its status, total, actions and (unless collapsed) its accounts. */
export function InstitutionCard(props: InstitutionCardProps) {
  const { item, collapsed, onToggle, disabled, onResync, onDisconnect } = props;
  const status = institutionStatus(item);
  const { assets, debts } = splitAccounts(item.accounts);
  const both = assets.length > 0 && debts.length > 0;

  return (
    <AccountCard
      icon={
        <span className="acct-card-tile" aria-hidden="true">
          <Landmark />
        </span>
      }
      title={item.institutionName}
      meta={
        <>
          <span className="acct-status">
            <StatusMarker marker={status.marker} />
            <span className="acct-status-text" data-tone={status.tone}>
              {status.text}
            </span>
          </span>
          <span aria-hidden="true">·</span>
          <span>{countOf(item.accountCount, 'account')}</span>
          <span aria-hidden="true">·</span>
          <time dateTime={item.lastSyncedAt ?? undefined} title={item.lastSyncedAt ?? undefined}>
            {sinceSync(item.lastSyncedAt)}
          </time>
        </>
      }
      totalCents={totalOf(item.accounts)}
      actions={
        <>
          <PrimaryAction {...props} />
          <MenuButton
            kind="quiet"
            className="acct-more"
            label="More account actions"
            title="More account actions"
            disabled={disabled}
            items={[
              {
                key: 'resync',
                label: 'Resync history',
                description: 'Reload all available transactions',
                icon: <History />,
                onSelect: onResync,
              },
              {
                key: 'disconnect',
                label: 'Disconnect institution',
                icon: <Unlink />,
                tone: 'negative',
                separatorBefore: true,
                onSelect: onDisconnect,
              },
            ]}
          >
            <Ellipsis aria-hidden="true" />
          </MenuButton>
        </>
      }
      collapsed={collapsed}
      onToggle={onToggle}
      empty={item.accounts.length === 0}
    >
      {both ? (
        <>
          <AccountSection title="Assets" accounts={assets} />
          <AccountSection title="Debts" accounts={debts} />
        </>
      ) : (
        <ul className="acct-rows">
          {[...assets, ...debts].map((account) => (
            <LinkedAccountRow key={account.id} account={account} />
          ))}
        </ul>
      )}
    </AccountCard>
  );
}
