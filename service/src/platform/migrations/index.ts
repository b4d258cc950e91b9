import type { Migration } from '../db.js';
import { accounts } from './0001_accounts.js';
import { signIn } from './0002_sign_in.js';
import { money } from './0003_money.js';
import { ledger } from './0004_ledger.js';
import { shortSearch } from './0005_short_search.js';
import { searchGrams } from './0006_search_grams.js';
import { dropSearchGrams } from './0007_drop_search_grams.js';
import { syncIndexes } from './0008_sync_indexes.js';
import { planning } from './0009_planning.js';
import { accountLiabilities } from './0010_account_liabilities.js';
import { budgetsAndManualValues } from './0011_budgets_and_manual_values.js';
import { payoffPlans } from './0012_payoff_plans.js';
import { categoryLedgerSplit } from './0013_category_ledger_split.js';
import { savings } from './0015_savings.js';
import { transferDismissals } from './0017_transfer_dismissals.js';
import { sessionKinds } from './0018_session_kinds.js';
import { balancesOnRead } from './0020_balances_on_read.js';
import { notifications } from './0022_notifications.js';
import { householdInvites } from './0024_household_invites.js';
import { profile } from './0026_profile.js';
import { admin } from './0028_admin.js';
import { transactionImports } from './0030_transaction_imports.js';
import { importMappings } from './0031_import_mappings.js';

/**
 * Every schema change, in the order it is applied. Add a new file with the next version
 * number and append it here; never edit a migration that has shipped.
 */
export const migrations: readonly Migration[] = [
  accounts,
  signIn,
  money,
  ledger,
  shortSearch,
  searchGrams,
  dropSearchGrams,
  syncIndexes,
  planning,
  accountLiabilities,
  budgetsAndManualValues,
  payoffPlans,
  categoryLedgerSplit,
  savings,
  transferDismissals,
  sessionKinds,
  balancesOnRead,
  notifications,
  householdInvites,
  profile,
  admin,
  transactionImports,
  importMappings,
];
