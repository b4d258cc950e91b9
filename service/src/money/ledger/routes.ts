import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../../household/access.js';
import { isCalendarDay } from '../../platform/days.js';
import { HttpError } from '../../platform/errors.js';
import { transferReview } from './transfers.js';
import { getTransaction, listTransactions, NOTE_MAX, updateTransaction, type LedgerQuery, type TransactionPatch } from './transactions.js';
import { idParams } from '../../platform/schemas.js';
import { ledgerPage, transactionDetail } from './schemas.js';

const DAY_PATTERN = '^[0-9]{4}-[0-9]{2}-[0-9]{2}$';

export const listQuery = {
  type: 'object',
  properties: {
    search: { type: 'string', maxLength: 200 },
    category: { type: 'string', minLength: 1, maxLength: 100 },
    accountId: { type: 'string', minLength: 1, maxLength: 100 },
    from: { type: 'string', pattern: DAY_PATTERN },
    to: { type: 'string', pattern: DAY_PATTERN },
    uncategorized: { type: 'boolean' },
    page: { type: 'integer', minimum: 1, maximum: 1_000_000 },
    sort: { type: 'string', enum: ['date_desc', 'date_asc'] },
  },
} as const;

const patchBody = {
  type: 'object',
  additionalProperties: false,
  properties: {
    userCategory: { type: ['string', 'null'], maxLength: 200 },
    hidden: { type: 'boolean' },
    note: { type: ['string', 'null'], maxLength: NOTE_MAX * 2 },
  },
} as const;

/** Refuses what the schema lets through: days that do not exist, control characters in a search. */
export function checkListQuery(query: LedgerQuery): void {
  for (const [field, day] of [['from', query.from], ['to', query.to]] as const) {
    if (day !== undefined && !isCalendarDay(day)) throw new HttpError(400, `${field} must be a calendar day (YYYY-MM-DD).`);
  }
  if (query.search !== undefined && /\p{Cc}/u.test(query.search)) {
    throw new HttpError(400, 'Searches cannot contain control characters.');
  }
}

/** The household's transactions ledger: pages with the summary, one transaction, changes to one. */
const ledger: FastifyPluginAsync = async (app) => {
  app.get<{ Querystring: LedgerQuery }>('/api/plaid/transactions', { schema: { querystring: listQuery, response: { 200: ledgerPage } } }, async (request) => {
    const { householdId } = requireHousehold(request);
    checkListQuery(request.query);
    return listTransactions(app.db, householdId, request.query);
  });

  // Transfers the service could not pair on its own.
  app.get('/api/plaid/transactions/pairs/review', async (request) => {
    const { householdId } = requireHousehold(request);
    return transferReview(app.db, householdId);
  });

  app.get<{ Params: { id: string } }>('/api/plaid/transactions/:id', { schema: { params: idParams, response: { 200: transactionDetail } } }, async (request) => {
    const { householdId } = requireHousehold(request);
    return getTransaction(app.db, householdId, request.params.id);
  });

  app.patch<{ Params: { id: string }; Body: TransactionPatch | null }>(
    '/api/plaid/transactions/:id',
    { schema: { params: idParams, body: { ...patchBody, type: ['object', 'null'] }, response: { 200: transactionDetail } } },
    async (request) => {
      const { householdId } = requireWriter(request);
      return updateTransaction(app.db, householdId, request.params.id, request.body ?? {}, app.now());
    },
  );
};

export default ledger;
