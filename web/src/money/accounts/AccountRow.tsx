import { ChevronDown } from 'lucide-react';
import { useId, useState } from 'react';
import { formatMoney } from '../../app/format';
import { AccountIcon } from './AccountIcon';
import { accountIconKey, type AccountIconKey } from './icons';
import { fullLabel, shortLabel } from './typeLabels';
import type { Account } from './types';
import { isDebt, signedValue } from './values';
import './accounts.css';

/** An amount of money, negative ones in the negative colour. */
export function SignedMoney({ cents, className }: { cents: number; className?: string }) {
  const classes = ['num', ...(cents < 0 ? ['negative'] : [])];
  return (
    <span className={className ? `${className} ${classes.join(' ')}` : classes.join(' ')}>
      {formatMoney(cents)}
    </span>
  );
}

/** The signed value, or "No value recorded"; negative values in the negative colour. */
export function AccountValue({ account }: { account: Pick<Account, 'type' | 'currentCents'> }) {
  if (account.currentCents === null) {
    return <span className="acct-value muted">No value recorded</span>;
  }
  return <SignedMoney className="acct-value" cents={signedValue(account)} />;
}

/** Icon, name, the line under it and the value: the face of every account row. */
export function AccountRowFace({
  account,
  subline,
  iconKey = accountIconKey(account),
}: {
  account: Account;
  subline: string;
  iconKey?: AccountIconKey;
}) {
  return (
    <>
      <AccountIcon iconKey={iconKey} debt={isDebt(account)} />
      <span className="acct-row-names">
        <span className="acct-row-name">{account.name}</span>
        <span className="acct-row-sub">{subline}</span>
      </span>
      <AccountValue account={account} />
    </>
  );
}

interface Detail {
  term: string;
  value: string;
}

function detailsOf(account: Account): Detail[] {
  const details: Detail[] = [{ term: 'Type', value: fullLabel(account) }];
  const { availableCents, mask } = account;
  if (availableCents !== null) {
    const debt = isDebt(account);
    details.push({
      term: debt ? 'Available Credit' : 'Available',
      value: formatMoney(availableCents),
    });
    const hold = signedValue(account) - availableCents;
    if (!debt && hold !== 0) details.push({ term: 'Pending Hold', value: formatMoney(hold) });
  }
  if (mask !== null) details.push({ term: 'Account Number', value: `····${mask}` });
  return details;
}

/** A linked account; pressing it shows its details. */
export function LinkedAccountRow({ account }: { account: Account }) {
  const [open, setOpen] = useState(false);
  const id = useId();
  const short = shortLabel(account);
  const subline = account.mask === null ? short : `${short} · ····${account.mask}`;
  return (
    <li className="acct-row">
      <button
        type="button"
        className="acct-row-main"
        aria-expanded={open}
        aria-controls={open ? id : undefined}
        onClick={() => {
          setOpen((was) => !was);
        }}
      >
        <AccountRowFace account={account} subline={subline} />
        <ChevronDown className="acct-row-chevron" aria-hidden="true" />
      </button>
      {open && (
        <dl className="acct-details" id={id}>
          {detailsOf(account).map((detail) => (
            <div className="acct-detail" key={detail.term}>
              <dt>{detail.term}</dt>
              <dd className="num">{detail.value}</dd>
            </div>
          ))}
        </dl>
      )}
    </li>
  );
}
