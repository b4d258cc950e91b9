// The accounts' answers, each defined once: the service serialises with these schemas, and both
// the service and the client take their types from them. Amounts are integer cents, rates integer
// basis points, instants ISO 8601 timestamps.

import type { FromSchema } from 'json-schema-to-ts';

const text = { type: 'string' } as const;
const nullableText = { type: ['string', 'null'] } as const;
const nullableInteger = { type: ['integer', 'null'] } as const;

const itemStatus = { type: 'string', enum: ['ACTIVE', 'LOGIN_REQUIRED', 'PENDING_EXPIRATION', 'REVOKED'] } as const;
const manualKind = { type: 'string', enum: ['CASH', 'PROPERTY', 'VEHICLE', 'CRYPTO', 'LOAN', 'OTHER'] } as const;
const balanceMode = { type: 'string', enum: ['LEDGER', 'VALUATION'] } as const;

export type ItemStatus = FromSchema<typeof itemStatus>;
export type ManualKind = FromSchema<typeof manualKind>;
export type BalanceMode = FromSchema<typeof balanceMode>;

/** A linked account as the client sees it. */
const account = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'name', 'mask', 'type', 'subtype', 'currentCents', 'availableCents', 'interestRateBps'],
  properties: {
    id: text,
    name: text,
    /** Last digits of the account number. */
    mask: nullableText,
    /** "depository", "credit", "loan", "investment", "brokerage", "other" (or another code). */
    type: text,
    /** Free text such as "checking", "credit card", "roth ira". */
    subtype: nullableText,
    /** Current balance; for debts the amount owed as a positive number; null when unknown. */
    currentCents: nullableInteger,
    /** Available balance; for credit accounts the available credit. */
    availableCents: nullableInteger,
    interestRateBps: nullableInteger,
  },
} as const;

/** One institution login with its accounts. */
const plaidItem = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'institutionName', 'status', 'consentExpiresAt', 'newAccountsAvailable', 'accountCount', 'lastSyncedAt', 'accounts'],
  properties: {
    id: text,
    institutionName: text,
    status: itemStatus,
    /** End of the user's data-sharing consent (with "PENDING_EXPIRATION"). */
    consentExpiresAt: nullableText,
    /** The institution offers accounts that are not shared yet. */
    newAccountsAvailable: { type: 'boolean' },
    accountCount: { type: 'integer' },
    lastSyncedAt: nullableText,
    accounts: { type: 'array', items: account },
  },
} as const;

export const itemsAnswer = { type: 'array', items: plaidItem } as const;

/** A debt that secures an asset (PROPERTY and VEHICLE only). */
const securedDebt = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'name', 'institutionName', 'currentCents', 'interestRateBps'],
  properties: {
    /** The debt account's id. */
    id: text,
    name: text,
    /** "Manual" for a manual debt. */
    institutionName: text,
    currentCents: nullableInteger,
    interestRateBps: nullableInteger,
  },
} as const;

/** Address parts of a PROPERTY, or the description of a VEHICLE; any part may be missing. */
const manualDetails = {
  type: 'object',
  additionalProperties: false,
  properties: {
    address: nullableText,
    city: nullableText,
    state: nullableText,
    postalCode: nullableText,
    year: nullableInteger,
    make: nullableText,
    model: nullableText,
    bodyType: nullableText,
  },
} as const;

const manualAccount = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'name', 'kind', 'type', 'balanceMode', 'currentCents', 'details', 'securedDebts', 'equityCents'],
  properties: {
    id: text,
    name: text,
    kind: manualKind,
    /** An account type in the sense of a linked account's `type`. */
    type: text,
    balanceMode,
    currentCents: nullableInteger,
    details: { anyOf: [manualDetails, { type: 'null' }] },
    securedDebts: { type: 'array', items: securedDebt },
    /** The asset's value less the debts that secure it. */
    equityCents: nullableInteger,
  },
} as const;

const manualAccountGroup = {
  type: 'object',
  additionalProperties: false,
  required: ['kind', 'label', 'totalCents', 'accounts'],
  properties: {
    kind: manualKind,
    /** The group heading, shown as it is. */
    label: text,
    /** Signed total of the group. */
    totalCents: { type: 'integer' },
    accounts: { type: 'array', items: manualAccount },
  },
} as const;

export const manualGroupsAnswer = { type: 'array', items: manualAccountGroup } as const;

export type Account = FromSchema<typeof account>;
export type PlaidItem = FromSchema<typeof plaidItem>;
export type SecuredDebt = FromSchema<typeof securedDebt>;
export type ManualAccountDetails = FromSchema<typeof manualDetails>;
export type ManualAccount = FromSchema<typeof manualAccount>;
export type ManualAccountGroup = FromSchema<typeof manualAccountGroup>;
