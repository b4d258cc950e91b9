import {
  ArrowLeftRight,
  ChartPie,
  CreditCard,
  FileText,
  Landmark,
  LayoutDashboard,
  ListChecks,
  PiggyBank,
  Repeat,
  Settings,
  type LucideIcon,
} from 'lucide-react';

export interface NavLinkEntry {
  label: string;
  to: string;
  icon: LucideIcon;
}

export interface NavGroup {
  heading: string;
  links: readonly NavLinkEntry[];
}

/** The side navigation, in order. */
export const NAV_GROUPS: readonly NavGroup[] = [
  { heading: 'Overview', links: [{ label: 'Dashboard', to: '/', icon: LayoutDashboard }] },
  {
    heading: 'Money',
    links: [
      { label: 'Accounts', to: '/accounts', icon: Landmark },
      { label: 'Transactions', to: '/transactions', icon: ArrowLeftRight },
      { label: 'Recurring', to: '/recurring', icon: Repeat },
    ],
  },
  {
    heading: 'Plan',
    links: [
      { label: 'Budgets', to: '/budgets', icon: ChartPie },
      { label: 'Savings', to: '/savings', icon: PiggyBank },
      { label: 'Debts', to: '/debts', icon: CreditCard },
    ],
  },
  {
    heading: 'Manage',
    links: [
      { label: 'Rules', to: '/rules', icon: ListChecks },
      { label: 'Reports', to: '/reports', icon: FileText },
    ],
  },
];

/** Below the groups, separated from them. */
export const NAV_SETTINGS: NavLinkEntry = { label: 'Settings', to: '/settings', icon: Settings };

/**
 * Whether the link to `to` is active at `pathname`: "/" only on exactly "/", every other link on
 * its own path and the paths below it.
 */
export function isNavActive(to: string, pathname: string): boolean {
  if (to === '/') return pathname === '/';
  return pathname === to || pathname.startsWith(`${to}/`);
}
