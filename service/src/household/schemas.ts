// The household routes' requests and their one answer, the household as its members see it.

import type { FromSchema } from 'json-schema-to-ts';

export const MAX_HOUSEHOLD_NAME = 60;

const role = { type: 'string', enum: ['OWNER', 'MEMBER', 'VIEWER'] } as const;
/** The roles the owner can give: the owner's own changes only by a transfer. */
const grantedRole = { type: 'string', enum: ['MEMBER', 'VIEWER'] } as const;
const id = { type: 'string', minLength: 1, maxLength: 100 } as const;

export const memberSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['userId', 'name', 'email', 'role', 'joinedAt'],
  properties: {
    userId: { type: 'string' },
    name: { type: 'string' },
    email: { type: 'string' },
    role,
    joinedAt: { type: 'string' },
  },
} as const;

export const inviteSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'email', 'role', 'expiresAt'],
  properties: {
    id: { type: 'string' },
    email: { type: ['string', 'null'] },
    role: grantedRole,
    expiresAt: { type: 'string' },
  },
} as const;

/** GET /api/household, and the answer of every change. */
export const householdSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['householdId', 'name', 'createdAt', 'viewerRole', 'viewerUserId', 'members', 'invites'],
  properties: {
    householdId: { type: 'string' },
    name: { type: 'string' },
    createdAt: { type: 'string' },
    /** The role of the user asking. */
    viewerRole: role,
    viewerUserId: { type: 'string' },
    /** Everyone in the household: the owner first, then by the time they joined. */
    members: { type: 'array', items: memberSchema },
    /** Invites neither accepted nor revoked, oldest first; expired ones too. */
    invites: { type: 'array', items: inviteSchema },
  },
} as const;

export type HouseholdRole = FromSchema<typeof role>;
export type GrantedRole = FromSchema<typeof grantedRole>;
export type HouseholdMember = FromSchema<typeof memberSchema>;
export type HouseholdInvite = FromSchema<typeof inviteSchema>;
export type Household = FromSchema<typeof householdSchema>;

export const householdResponse = { 200: householdSchema } as const;

export const renameBody = {
  type: 'object',
  additionalProperties: false,
  required: ['name'],
  // Checked again after trimming.
  properties: { name: { type: 'string', maxLength: 200 } },
} as const;

export const memberParams = {
  type: 'object',
  required: ['userId'],
  properties: { userId: id },
} as const;

export const accessBody = {
  type: 'object',
  additionalProperties: false,
  required: ['role'],
  properties: { role: grantedRole },
} as const;

export const inviteParams = {
  type: 'object',
  required: ['id'],
  properties: { id },
} as const;

export const inviteBody = {
  type: 'object',
  additionalProperties: false,
  required: ['email', 'role'],
  properties: { email: { type: 'string', maxLength: 320 }, role: grantedRole },
} as const;

export const transferBody = {
  type: 'object',
  additionalProperties: false,
  required: ['userId'],
  properties: { userId: id },
} as const;
