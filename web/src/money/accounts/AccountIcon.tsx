import {
  Banknote,
  Briefcase,
  Building2,
  Car,
  ChartLine,
  Coins,
  CreditCard,
  GraduationCap,
  HandCoins,
  HeartPulse,
  House,
  Landmark,
  PiggyBank,
  Receipt,
  Shapes,
  ShieldCheck,
  Wallet,
  type LucideIcon,
} from 'lucide-react';
import type { AccountIconKey } from './icons';
import './accounts.css';

const ICONS: Record<AccountIconKey, LucideIcon> = {
  banknote: Banknote,
  briefcase: Briefcase,
  building: Building2,
  car: Car,
  'chart-line': ChartLine,
  coins: Coins,
  'credit-card': CreditCard,
  'graduation-cap': GraduationCap,
  'hand-coins': HandCoins,
  'heart-pulse': HeartPulse,
  house: House,
  landmark: Landmark,
  'piggy-bank': PiggyBank,
  receipt: Receipt,
  shapes: Shapes,
  'shield-check': ShieldCheck,
  wallet: Wallet,
};

/** The picture of an account, on a small tinted tile. */
export function AccountIcon({
  iconKey,
  debt = false,
}: {
  iconKey: AccountIconKey;
  debt?: boolean;
}) {
  const Icon = ICONS[iconKey];
  return (
    <span className="acct-icon" data-debt={debt ? '' : undefined} aria-hidden="true">
      <Icon />
    </span>
  );
}
