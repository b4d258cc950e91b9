import type { FastifyPluginAsync } from 'fastify';
import account from './auth/account-routes.js';
import admin from './admin/routes.js';
import adminAuth from './admin/auth-routes.js';
import accounts from './money/accounts/routes.js';
import auth from './auth/sign-in-routes.js';
import categories from './money/categories/routes.js';
import health from './platform/health-routes.js';
import household from './household/routes.js';
import ledger from './money/ledger/routes.js';
import ledgerChanges from './money/ledger/detail-routes.js';
import linkPage from './demo/link-page-routes.js';
import link from './money/link/routes.js';
import manual from './money/accounts/manual-routes.js';
import outbox from './demo/outbox-routes.js';
import recurring from './planning/recurring/routes.js';
import forecast from './planning/forecast/routes.js';
import dashboard from './planning/dashboard/routes.js';
import profile from './profile/routes.js';
import security from './auth/security-routes.js';
import debts from './planning/debts/routes.js';
import budgets from './planning/budgets/routes.js';
import savings from './planning/savings/routes.js';
import reports from './planning/reports/routes.js';
import manualAccounts from './money/manual/routes.js';
import transactionImports from './money/import/routes.js';
import notifications from './notifications/routes.js';
import webClient from './platform/web-client-routes.js';

/**
 * One plugin per feature, each registering its own full paths. A new feature adds its
 * plugin here.
 */
export const routePlugins: readonly FastifyPluginAsync[] = [
  health,
  auth,
  account,
  security,
  profile,
  household,
  accounts,
  link,
  manual,
  manualAccounts,
  transactionImports,
  ledger,
  ledgerChanges,
  categories,
  linkPage,
  outbox,
  recurring,
  forecast,
  dashboard,
  debts,
  budgets,
  savings,
  reports,
  notifications,
  admin,
  adminAuth,
  webClient,
];
