import { ChevronRight } from 'lucide-react';
import { useId, type ReactNode } from 'react';
import { SignedMoney } from './AccountRow';
import './accounts.css';

export interface AccountCardProps {
  /** The tile left of the title. */
  icon: ReactNode;
  title: string;
  /** The line under the title. */
  meta: ReactNode;
  totalCents: number;
  /** The card's write actions, right of the total. */
  actions: ReactNode;
  collapsed: boolean;
  onToggle: () => void;
  /** The body is hidden while collapsed and when it has nothing to show. */
  empty: boolean;
  children: ReactNode;
}

/** A collapsible card of the Accounts page: a heading that toggles the body, a total and actions. */
export function AccountCard({
  icon,
  title,
  meta,
  totalCents,
  actions,
  collapsed,
  onToggle,
  empty,
  children,
}: AccountCardProps) {
  const id = useId();
  return (
    <section className="acct-card" aria-labelledby={`${id}-name`}>
      <div className="acct-card-head">
        <h2 className="acct-card-heading">
          <button
            type="button"
            className="acct-card-toggle"
            aria-expanded={!collapsed}
            aria-controls={`${id}-body`}
            onClick={onToggle}
          >
            <ChevronRight className="acct-card-chevron" aria-hidden="true" />
            {icon}
            <span className="acct-card-titles">
              <span className="acct-card-title" id={`${id}-name`}>
                {title}
              </span>
              <span className="acct-card-meta">{meta}</span>
            </span>
          </button>
        </h2>
        <div className="acct-card-side">
          <SignedMoney className="acct-card-total" cents={totalCents} />
          <div className="acct-card-actions" data-writes="">
            {actions}
          </div>
        </div>
      </div>
      <div className="acct-card-body" id={`${id}-body`} hidden={collapsed || empty}>
        {children}
      </div>
    </section>
  );
}
