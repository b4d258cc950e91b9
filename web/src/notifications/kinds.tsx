import { Building2, CalendarClock, PieChart, Sparkles, UserPlus, type LucideIcon } from 'lucide-react';
import type { NotificationGroup, NotificationKind } from './types';
import './notifications.css';

export type Tint = 'negative' | 'warning' | 'accent' | 'muted';

export interface KindInfo {
  group: NotificationGroup;
  label: string;
  hint: string | null;
  tint: Tint;
  Icon: LucideIcon;
}

export const KIND_INFO: Record<NotificationKind, KindInfo> = {
  BANK_ATTENTION: {
    group: 'bank',
    label: 'A bank connection needs attention',
    hint: 'Sign in is required or access was revoked.',
    tint: 'negative',
    Icon: Building2,
  },
  BUDGET_WARNING: { group: 'budgets', label: 'A budget reaches 80%', hint: 'Early warning for a category.', tint: 'warning', Icon: PieChart },
  BUDGET_EXCEEDED: { group: 'budgets', label: 'A budget is exceeded', hint: 'Spend passes the monthly limit.', tint: 'negative', Icon: PieChart },
  BILL_DUE: {
    group: 'bills',
    label: 'A bill is due soon',
    hint: 'A recurring charge is expected in 3 days.',
    tint: 'accent',
    Icon: CalendarClock,
  },
  MEMBER_JOINED: { group: 'household', label: 'Someone joins the household', hint: null, tint: 'muted', Icon: UserPlus },
  RELEASE_NOTES: {
    group: 'product',
    label: 'Fenmor ships something new',
    hint: 'Release notes and product updates.',
    tint: 'accent',
    Icon: Sparkles,
  },
};

export const GROUPS: ReadonlyArray<{ group: NotificationGroup; label: string }> = [
  { group: 'bank', label: 'Bank' },
  { group: 'budgets', label: 'Budgets' },
  { group: 'bills', label: 'Bills' },
  { group: 'household', label: 'Household' },
  { group: 'product', label: 'Product' },
];

/** The preference table's sections, in order. */
export const PREFERENCE_SECTIONS: ReadonlyArray<{ title: string; kinds: NotificationKind[] }> = [
  { title: 'Money', kinds: ['BANK_ATTENTION', 'BUDGET_WARNING', 'BUDGET_EXCEEDED', 'BILL_DUE'] },
  { title: 'Household', kinds: ['MEMBER_JOINED'] },
  { title: 'Product', kinds: ['RELEASE_NOTES'] },
];

/** The kind's icon on its tinted square. */
export function KindIcon({ kind }: { kind: NotificationKind }) {
  const { Icon, tint } = KIND_INFO[kind];
  return (
    <span className="notification-icon" data-tint={tint} aria-hidden="true">
      <Icon />
    </span>
  );
}
