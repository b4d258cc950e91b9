import type { FastifyPluginAsync } from 'fastify';
import { requireHousehold, requireWriter } from '../../household/access.js';
import { requireManualAccount } from '../accounts/manual-accounts.js';
import { createAccount, KIND_NAMES, NAME_MAX, updateAccount, linkDebt, unlinkDebt, type AccountPatch, type NewAccountBody } from './accounts.js';
import { addManualTransaction, deleteManualTransaction, editManualTransaction, TRANSACTION_NAME_MAX, type ManualTransaction } from './register.js';
import { deleteValue, listValues, setValue, type ValueEntry } from './values.js';
import { ID, idParams } from '../../platform/schemas.js';
import { MAX_RATE_BPS } from '../../planning/debts/schemas.js';

const DAY = { type: 'string', pattern: '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' } as const;
const NULLABLE_DAY = { type: ['string', 'null'], pattern: '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' } as const;
/** A hundred billion dollars: more than any balance a household tracks. */
const CENTS = { type: 'integer', minimum: 0, maximum: 10_000_000_000_000 } as const;
const NULLABLE_CENTS = { ...CENTS, type: ['integer', 'null'] } as const;

const liability = {
  type: 'object',
  additionalProperties: false,
  properties: {
    kind: { type: 'string', enum: ['CREDIT', 'MORTGAGE', 'STUDENT', 'AUTO', 'LOAN'] },
    interestRateBps: { type: ['integer', 'null'], minimum: 0, maximum: MAX_RATE_BPS },
    minimumPaymentCents: NULLABLE_CENTS,
    nextDueDate: NULLABLE_DAY,
    originationPrincipalCents: NULLABLE_CENTS,
    expectedPayoffDate: NULLABLE_DAY,
  },
} as const;

const details = { type: ['object', 'null'], maxProperties: 8 } as const;
const name = { type: 'string', maxLength: NAME_MAX * 4 } as const;

const createBody = {
  type: 'object',
  additionalProperties: false,
  required: ['name', 'kind', 'balanceMode'],
  properties: {
    name,
    kind: { type: 'string', enum: KIND_NAMES },
    balanceMode: { type: 'string', enum: ['LEDGER', 'VALUATION'] },
    openingBalanceCents: CENTS,
    openingDate: DAY,
    valueCents: CENTS,
    valueDate: DAY,
    liability,
    details,
    securedByDebtIds: { type: 'array', items: ID, maxItems: 50 },
    loan: {
      type: 'object',
      additionalProperties: false,
      required: ['name', 'valueCents', 'valueDate'],
      properties: { name, valueCents: CENTS, valueDate: DAY, liability },
    },
  },
} as const;

const patchBody = {
  type: 'object',
  additionalProperties: false,
  properties: { name, details, liability },
} as const;

const valueBody = {
  type: 'object',
  additionalProperties: false,
  required: ['valueCents', 'date'],
  properties: { valueCents: CENTS, date: DAY },
} as const;

const transactionFields = {
  date: DAY,
  name: { type: 'string', maxLength: TRANSACTION_NAME_MAX * 4 },
  amountCents: { type: 'integer', minimum: -10_000_000_000_000, maximum: 10_000_000_000_000 },
} as const;


/** Manual accounts: creating and changing them, their values, their register and the debts that secure them. */
const manualAccounts: FastifyPluginAsync = async (app) => {
  app.post<{ Body: NewAccountBody }>('/api/plaid/manual/accounts', { schema: { body: createBody } }, async (request) => {
    const { householdId } = requireWriter(request);
    return { id: createAccount(app.db, householdId, request.body, app.now()) };
  });

  app.patch<{ Params: { id: string }; Body: AccountPatch }>(
    '/api/plaid/manual/accounts/:id',
    { schema: { params: idParams, body: patchBody } },
    async (request) => {
      const { householdId } = requireWriter(request);
      updateAccount(app.db, requireManualAccount(app.db, householdId, request.params.id), request.body);
      return {};
    },
  );

  app.get<{ Params: { id: string } }>('/api/plaid/manual/accounts/:id/values', { schema: { params: idParams } }, async (request) => {
    const { householdId } = requireHousehold(request);
    return listValues(app.db, requireManualAccount(app.db, householdId, request.params.id));
  });

  app.put<{ Params: { id: string }; Body: { valueCents: number; date: string } }>(
    '/api/plaid/manual/accounts/:id/value',
    { schema: { params: idParams, body: valueBody } },
    async (request) => {
      const { householdId } = requireWriter(request);
      const entry: ValueEntry = { date: request.body.date, valueCents: request.body.valueCents };
      setValue(app.db, requireManualAccount(app.db, householdId, request.params.id), entry, app.now());
      return {};
    },
  );

  app.delete<{ Params: { id: string; date: string } }>(
    '/api/plaid/manual/accounts/:id/values/:date',
    { schema: { params: { type: 'object', required: ['id', 'date'], properties: { id: ID, date: DAY } } } },
    async (request) => {
      const { householdId } = requireWriter(request);
      deleteValue(app.db, requireManualAccount(app.db, householdId, request.params.id), request.params.date);
      return {};
    },
  );

  const securedParams = { type: 'object', required: ['id', 'debtId'], properties: { id: ID, debtId: ID } } as const;
  app.put<{ Params: { id: string; debtId: string } }>(
    '/api/plaid/manual/accounts/:id/secured/:debtId',
    { schema: { params: securedParams } },
    async (request) => {
      const { householdId } = requireWriter(request);
      const asset = requireManualAccount(app.db, householdId, request.params.id);
      linkDebt(app.db, householdId, asset, request.params.debtId, app.now());
      return {};
    },
  );
  app.delete<{ Params: { id: string; debtId: string } }>(
    '/api/plaid/manual/accounts/:id/secured/:debtId',
    { schema: { params: securedParams } },
    async (request) => {
      const { householdId } = requireWriter(request);
      unlinkDebt(app.db, requireManualAccount(app.db, householdId, request.params.id), request.params.debtId);
      return {};
    },
  );

  app.post<{ Body: ManualTransaction & { accountId: string } }>(
    '/api/plaid/manual/transactions',
    {
      schema: {
        body: {
          type: 'object',
          additionalProperties: false,
          required: ['accountId', 'date', 'name', 'amountCents'],
          properties: { accountId: ID, ...transactionFields },
        },
      },
    },
    async (request) => {
      const { householdId } = requireWriter(request);
      const { accountId, ...entry } = request.body;
      return { id: addManualTransaction(app.db, householdId, accountId, entry, app.now()) };
    },
  );
  app.patch<{ Params: { id: string }; Body: ManualTransaction }>(
    '/api/plaid/manual/transactions/:id',
    {
      schema: {
        params: idParams,
        body: { type: 'object', additionalProperties: false, required: ['date', 'name', 'amountCents'], properties: transactionFields },
      },
    },
    async (request) => {
      const { householdId } = requireWriter(request);
      editManualTransaction(app.db, householdId, request.params.id, request.body);
      return {};
    },
  );
  app.delete<{ Params: { id: string } }>('/api/plaid/manual/transactions/:id', { schema: { params: idParams } }, async (request) => {
    const { householdId } = requireWriter(request);
    deleteManualTransaction(app.db, householdId, request.params.id);
    return {};
  });
};

export default manualAccounts;
