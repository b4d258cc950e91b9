import type { FastifyPluginAsync } from 'fastify';
import account from './account.js';
import auth from './auth.js';
import categories from './categories.js';
import health from './health.js';
import household from './household.js';
import ledger from './ledger.js';
import link from './link.js';
import manual from './manual.js';
import outbox from './outbox.js';
import plaid from './plaid.js';
import budgets from '../budgets/routes.js';
import manualAccounts from '../money/manual/routes.js';

/**
 * One plugin per feature, each registering its own full paths. A new feature adds its
 * plugin here.
 */
export const routePlugins: readonly FastifyPluginAsync[] = [
  health,
  auth,
  account,
  household,
  plaid,
  manual,
  manualAccounts,
  budgets,
  ledger,
  categories,
  link,
  outbox,
];
