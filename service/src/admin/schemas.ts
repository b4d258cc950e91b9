// The staff console's requests and answers, each defined once: the service checks and serialises
// with these schemas, and both the service and the client take their types from them.

import type { FromSchema } from 'json-schema-to-ts';
import { ID } from '../platform/schemas.js';

const text = { type: 'string' } as const;
const nullableText = { type: ['string', 'null'] } as const;
const count = { type: 'integer', minimum: 0 } as const;
/** The opaque cursor of the next page, or null on the last page. */
const next = { type: ['string', 'null'] } as const;

// ---------------------------------------------------------------------------------------------
// Shared values

export const AUDIT_ACTIONS = [
  'INVITE_SENT',
  'INVITE_RESENT',
  'INVITE_REVOKED',
  'WAITLIST_INVITED',
  'WAITLIST_REMOVED',
  'SESSION_REVOKED',
  'SESSIONS_REVOKED',
  'USER_BANNED',
  'USER_UNBANNED',
  'USER_REMOVED',
  'USER_UNVERIFIED',
  'VERIFICATION_RESENT',
  'IMPERSONATION_STARTED',
  'IMPERSONATION_STOPPED',
  'RELEASE_PUBLISHED',
  'SYNC_QUEUED',
] as const;
export const AUDIT_TARGET_TYPES = ['USER', 'HOUSEHOLD', 'INVITE', 'WAITLIST', 'RELEASE'] as const;
export const INVITE_STATUSES = ['pending', 'accepted', 'expired', 'revoked'] as const;
export const ITEM_STATUSES = ['ACTIVE', 'LOGIN_REQUIRED', 'PENDING_EXPIRATION', 'REVOKED'] as const;

const auditAction = { type: 'string', enum: AUDIT_ACTIONS } as const;
const auditTargetType = { type: 'string', enum: AUDIT_TARGET_TYPES } as const;
const inviteStatus = { type: 'string', enum: INVITE_STATUSES } as const;
const itemStatus = { type: 'string', enum: ITEM_STATUSES } as const;
const householdRole = { type: 'string', enum: ['OWNER', 'MEMBER', 'VIEWER'] } as const;
const userRole = { type: 'string', enum: ['user', 'admin'] } as const;

export type AuditAction = FromSchema<typeof auditAction>;
export type AuditTargetType = FromSchema<typeof auditTargetType>;
export type InviteStatus = FromSchema<typeof inviteStatus>;
export type ItemStatus = FromSchema<typeof itemStatus>;

/** Bank connections of a household or a user's household: all of them, and those not active. */
const itemCounts = {
  type: 'object',
  additionalProperties: false,
  required: ['total', 'failing'],
  properties: { total: count, failing: count },
} as const;
export type ItemCounts = FromSchema<typeof itemCounts>;

// ---------------------------------------------------------------------------------------------
// Invites

export const adminInviteSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'code', 'email', 'usedBy', 'kind', 'role', 'invitedBy', 'createdAt', 'expiresAt', 'usedAt', 'status'],
  properties: {
    id: text,
    code: text,
    email: nullableText,
    /** The name of the account that used it. */
    usedBy: nullableText,
    kind: { type: 'string', enum: ['signup', 'household'] },
    /** The role in the household, for a household invite. */
    role: { type: ['string', 'null'], enum: ['MEMBER', 'VIEWER', null] },
    /** The name of the sender; null for a code made by the service itself. */
    invitedBy: nullableText,
    createdAt: text,
    expiresAt: text,
    usedAt: nullableText,
    status: inviteStatus,
  },
} as const;
export type AdminInvite = FromSchema<typeof adminInviteSchema>;

const inviteCounts = {
  type: 'object',
  additionalProperties: false,
  required: ['pending', 'accepted', 'expired', 'revoked'],
  properties: { pending: count, accepted: count, expired: count, revoked: count },
} as const;
export type InviteCounts = FromSchema<typeof inviteCounts>;

/** GET /api/admin/invites: newest first; the counts follow the search, not the tab. */
export const inviteListSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['rows', 'next', 'counts'],
  properties: { rows: { type: 'array', items: adminInviteSchema }, next, counts: inviteCounts },
} as const;
export type InviteList = FromSchema<typeof inviteListSchema>;

export const sendInviteBody = {
  type: 'object',
  additionalProperties: false,
  required: ['email', 'expiresInDays'],
  properties: {
    email: { type: 'string', maxLength: 320 },
    expiresInDays: { type: 'integer', enum: [7, 14, 30] },
  },
} as const;
export type SendInviteBody = FromSchema<typeof sendInviteBody>;

// ---------------------------------------------------------------------------------------------
// Waitlist

export const waitlistEntrySchema = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'email', 'createdAt', 'invitedAt', 'signedUp'],
  properties: {
    id: text,
    email: text,
    createdAt: text,
    invitedAt: nullableText,
    /** An account with this address exists. */
    signedUp: { type: 'boolean' },
  },
} as const;
export type WaitlistEntry = FromSchema<typeof waitlistEntrySchema>;

const waitlistCounts = {
  type: 'object',
  additionalProperties: false,
  required: ['waiting', 'invited', 'signedUp'],
  properties: { waiting: count, invited: count, signedUp: count },
} as const;
export type WaitlistCounts = FromSchema<typeof waitlistCounts>;

/** GET /api/admin/waitlist: oldest first; the counts and the oldest entry cover the whole list. */
export const waitlistListSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['rows', 'next', 'counts', 'oldestWaitingAt'],
  properties: {
    rows: { type: 'array', items: waitlistEntrySchema },
    next,
    counts: waitlistCounts,
    oldestWaitingAt: nullableText,
  },
} as const;
export type WaitlistList = FromSchema<typeof waitlistListSchema>;

export const waitlistInviteBody = {
  type: 'object',
  additionalProperties: false,
  required: ['ids'],
  properties: { ids: { type: 'array', minItems: 1, maxItems: 100, items: ID } },
} as const;
export type WaitlistInviteBody = FromSchema<typeof waitlistInviteBody>;

export const waitlistInviteAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['invited', 'failed'],
  properties: {
    invited: count,
    /** The addresses that got no invite (already invited, or gone meanwhile). */
    failed: { type: 'array', items: text },
  },
} as const;
export type WaitlistInviteAnswer = FromSchema<typeof waitlistInviteAnswer>;

// ---------------------------------------------------------------------------------------------
// Users

const userHousehold = {
  type: ['object', 'null'],
  additionalProperties: false,
  required: ['name', 'role'],
  properties: { name: text, role: householdRole },
} as const;

const userRowProperties = {
  id: text,
  name: text,
  email: text,
  household: userHousehold,
  emailVerified: { type: 'boolean' },
  banned: { type: 'boolean' },
  twoFactorEnabled: { type: 'boolean' },
  lastActiveAt: nullableText,
  createdAt: text,
} as const;
const userRowRequired = [
  'id', 'name', 'email', 'household', 'emailVerified', 'banned', 'twoFactorEnabled', 'lastActiveAt', 'createdAt',
] as const;

export const adminUserRowSchema = {
  type: 'object',
  additionalProperties: false,
  required: userRowRequired,
  properties: userRowProperties,
} as const;
export type AdminUserRow = FromSchema<typeof adminUserRowSchema>;

/** A user row of the overview's recent sign-ups. */
export const recentSignupSchema = {
  type: 'object',
  additionalProperties: false,
  required: [...userRowRequired, 'householdName', 'inviteCode'],
  properties: { ...userRowProperties, householdName: nullableText, inviteCode: nullableText },
} as const;
export type RecentSignup = FromSchema<typeof recentSignupSchema>;

/** GET /api/admin/users. */
export const userListSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['rows', 'next'],
  properties: { rows: { type: 'array', items: adminUserRowSchema }, next },
} as const;
export type UserList = FromSchema<typeof userListSchema>;

export const userSessionSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'userAgent', 'ipAddress', 'updatedAt', 'impersonatedBy'],
  properties: {
    id: text,
    userAgent: nullableText,
    ipAddress: nullableText,
    /** When the session was last seen. */
    updatedAt: text,
    /** The id of the staff account that opened it to view this account. */
    impersonatedBy: nullableText,
  },
} as const;
export type UserSession = FromSchema<typeof userSessionSchema>;

/** GET /api/admin/users/:id. */
export const userDetailSchema = {
  type: 'object',
  additionalProperties: false,
  required: [
    'id', 'name', 'email', 'emailVerified', 'twoFactorEnabled', 'banned', 'banReason', 'role', 'createdAt', 'inviteCode',
    'household', 'items', 'sessions',
  ],
  properties: {
    id: text,
    name: text,
    email: text,
    emailVerified: { type: 'boolean' },
    twoFactorEnabled: { type: 'boolean' },
    banned: { type: 'boolean' },
    banReason: nullableText,
    role: userRole,
    createdAt: text,
    /** The code the account signed up with. */
    inviteCode: nullableText,
    household: {
      type: ['object', 'null'],
      additionalProperties: false,
      required: ['id', 'name', 'role'],
      properties: { id: text, name: text, role: householdRole },
    },
    items: itemCounts,
    /** Sessions that have not ended, the most recently active first. */
    sessions: { type: 'array', items: userSessionSchema },
  },
} as const;
export type UserDetail = FromSchema<typeof userDetailSchema>;

// ---------------------------------------------------------------------------------------------
// Households

export const adminHouseholdRowSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'name', 'owner', 'items', 'createdAt'],
  properties: {
    id: text,
    name: text,
    owner: {
      type: ['object', 'null'],
      additionalProperties: false,
      required: ['name', 'email'],
      properties: { name: text, email: text },
    },
    items: itemCounts,
    createdAt: text,
  },
} as const;
export type AdminHouseholdRow = FromSchema<typeof adminHouseholdRowSchema>;

/** GET /api/admin/households. */
export const householdListSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['rows', 'next'],
  properties: { rows: { type: 'array', items: adminHouseholdRowSchema }, next },
} as const;
export type HouseholdList = FromSchema<typeof householdListSchema>;

/** GET /api/admin/households/:id. */
export const householdDetailSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'name', 'createdAt', 'memberList', 'pendingInvites', 'itemList'],
  properties: {
    id: text,
    name: text,
    createdAt: text,
    /** The owner first, then by the time they joined. */
    memberList: {
      type: 'array',
      items: {
        type: 'object',
        additionalProperties: false,
        required: ['userId', 'name', 'role'],
        properties: { userId: text, name: text, role: householdRole },
      },
    },
    /** Household invites neither used nor revoked, oldest first. */
    pendingInvites: {
      type: 'array',
      items: {
        type: 'object',
        additionalProperties: false,
        required: ['id', 'email', 'expiresAt'],
        properties: { id: text, email: nullableText, expiresAt: text },
      },
    },
    itemList: {
      type: 'array',
      items: {
        type: 'object',
        additionalProperties: false,
        required: ['id', 'institutionName', 'lastSyncedAt', 'status'],
        properties: { id: text, institutionName: text, lastSyncedAt: nullableText, status: itemStatus },
      },
    },
  },
} as const;
export type HouseholdDetail = FromSchema<typeof householdDetailSchema>;

/** POST /api/admin/households/:id/sync: how many bank connections were queued. */
export const syncAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['queued'],
  properties: { queued: count },
} as const;
export type SyncAnswer = FromSchema<typeof syncAnswer>;

// ---------------------------------------------------------------------------------------------
// Audit log

export const auditEntrySchema = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'action', 'targetType', 'targetId', 'admin', 'createdAt'],
  properties: {
    id: text,
    action: auditAction,
    targetType: auditTargetType,
    targetId: text,
    /** Null once the staff account is gone. */
    admin: {
      type: ['object', 'null'],
      additionalProperties: false,
      required: ['email'],
      properties: { email: text },
    },
    createdAt: text,
  },
} as const;
export type AuditEntry = FromSchema<typeof auditEntrySchema>;

/** GET /api/admin/audit: newest first. */
export const auditListSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['rows', 'next'],
  properties: { rows: { type: 'array', items: auditEntrySchema }, next },
} as const;
export type AuditList = FromSchema<typeof auditListSchema>;

// ---------------------------------------------------------------------------------------------
// Overview

export const itemAttentionSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['kind', 'institutionName', 'status', 'householdId', 'householdName', 'since'],
  properties: {
    kind: { type: 'string', const: 'item' },
    institutionName: text,
    status: itemStatus,
    householdId: text,
    householdName: text,
    since: text,
  },
} as const;
export type ItemAttention = FromSchema<typeof itemAttentionSchema>;

/** Pending invites that expire within 24 hours. */
export const invitesAttentionSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['kind', 'count'],
  properties: { kind: { type: 'string', const: 'invites' }, count: count },
} as const;
export type InvitesAttention = FromSchema<typeof invitesAttentionSchema>;

export const attentionItemSchema = { anyOf: [itemAttentionSchema, invitesAttentionSchema] } as const;
export type AttentionItem = FromSchema<typeof attentionItemSchema>;

/** GET /api/admin/overview. */
export const overviewSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['counts', 'recentSignups', 'funnel', 'attention'],
  properties: {
    counts: {
      type: 'object',
      additionalProperties: false,
      required: ['users', 'usersThisWeek', 'households', 'householdsThisWeek', 'waitlist', 'oldestWaitingAt'],
      properties: {
        users: count,
        usersThisWeek: count,
        households: count,
        householdsThisWeek: count,
        /** People still waiting. */
        waitlist: count,
        oldestWaitingAt: nullableText,
      },
    },
    /** The newest accounts, newest first. */
    recentSignups: { type: 'array', items: recentSignupSchema },
    /** Invites created in the last 30 days, by what became of them. */
    funnel: inviteCounts,
    attention: { type: 'array', items: attentionItemSchema },
  },
} as const;
export type Overview = FromSchema<typeof overviewSchema>;

// ---------------------------------------------------------------------------------------------
// Releases

export const releaseSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['id', 'version', 'title', 'markdown', 'link', 'publishedAt', 'publishedBy', 'reach'],
  properties: {
    id: text,
    version: text,
    title: text,
    markdown: text,
    link: nullableText,
    publishedAt: text,
    /** The publisher's e-mail address; null for a release the service published itself or whose publisher is gone. */
    publishedBy: nullableText,
    /** Users who received it in the app. */
    reach: count,
  },
} as const;
export type Release = FromSchema<typeof releaseSchema>;

/** GET /api/admin/releases: newest first. */
export const releaseListSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['rows', 'next'],
  properties: { rows: { type: 'array', items: releaseSchema }, next },
} as const;
export type ReleaseList = FromSchema<typeof releaseListSchema>;

/** GET /api/admin/releases/audience?version=. */
export const releaseAudienceSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['users', 'emails', 'held'],
  properties: {
    /** Users who would get it in the app. */
    users: count,
    /** Of them, those who also get an e-mail. */
    emails: count,
    /** Of them, those who already have this version. */
    held: count,
  },
} as const;
export type ReleaseAudience = FromSchema<typeof releaseAudienceSchema>;

export const MAX_VERSION_LENGTH = 40;
export const MAX_RELEASE_TITLE_LENGTH = 120;
export const MAX_RELEASE_NOTES_LENGTH = 20_000;
export const MAX_LINK_LENGTH = 2000;

export const publishReleaseBody = {
  type: 'object',
  additionalProperties: false,
  required: ['version', 'title', 'markdown'],
  // Lengths are checked again after trimming.
  properties: {
    version: { type: 'string', maxLength: 200 },
    title: { type: 'string', maxLength: 1000 },
    markdown: { type: 'string', maxLength: 100_000 },
    link: { type: 'string', maxLength: 4000 },
  },
} as const;
export type PublishReleaseBody = FromSchema<typeof publishReleaseBody>;

export const publishAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['inserted'],
  properties: {
    /** Users who got it now; 0 when everyone who gets it in the app already had this version. */
    inserted: count,
  },
} as const;
export type PublishAnswer = FromSchema<typeof publishAnswer>;

// ---------------------------------------------------------------------------------------------
// System health

export const problemItemSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['institutionName', 'householdId', 'householdName', 'status', 'since', 'consentExpiresAt'],
  properties: {
    institutionName: text,
    householdId: text,
    householdName: text,
    status: itemStatus,
    /** Its last good sync (its link, when it never synced). */
    since: text,
    consentExpiresAt: nullableText,
  },
} as const;
export type ProblemItem = FromSchema<typeof problemItemSchema>;

/** GET /api/admin/system. */
export const systemSchema = {
  type: 'object',
  additionalProperties: false,
  required: ['items', 'services'],
  properties: {
    items: {
      type: 'object',
      additionalProperties: false,
      required: ['total', 'byStatus', 'problems'],
      properties: {
        total: count,
        byStatus: {
          type: 'object',
          additionalProperties: false,
          required: ITEM_STATUSES,
          properties: { ACTIVE: count, LOGIN_REQUIRED: count, PENDING_EXPIRATION: count, REVOKED: count },
        },
        /** Connections that are not active, the longest-standing first. */
        problems: { type: 'array', items: problemItemSchema },
      },
    },
    services: {
      type: 'object',
      additionalProperties: false,
      required: ['lastSyncAt', 'lastEmailEventAt', 'bounces24h'],
      properties: { lastSyncAt: nullableText, lastEmailEventAt: nullableText, bounces24h: count },
    },
  },
} as const;
export type SystemHealth = FromSchema<typeof systemSchema>;

// ---------------------------------------------------------------------------------------------
// Requests: list queries, path parameters and the sign-in service's admin actions

const search = { type: 'string', maxLength: 200 } as const;
const after = { type: 'string', maxLength: 500 } as const;
/** Rows a page holds; 50 when not given. */
const limit = { type: 'integer', minimum: 1, maximum: 100 } as const;
const yesNo = { type: 'string', enum: ['', 'yes', 'no'] } as const;
const dir = { type: 'string', enum: ['', 'asc', 'desc'] } as const;
const sort = { type: 'string', enum: ['', 'name', 'createdAt'] } as const;

export const inviteListQuery = {
  type: 'object',
  additionalProperties: false,
  properties: { status: { type: 'string', enum: ['', ...INVITE_STATUSES] }, q: search, after, limit },
} as const;
export type InviteListQuery = FromSchema<typeof inviteListQuery>;

export const waitlistQuery = {
  type: 'object',
  additionalProperties: false,
  properties: { status: { type: 'string', enum: ['', 'invited'] }, q: search, after, limit },
} as const;
export type WaitlistQuery = FromSchema<typeof waitlistQuery>;

export const userListQuery = {
  type: 'object',
  additionalProperties: false,
  properties: { q: search, verified: yesNo, twoFactor: yesNo, sort, dir, after, limit },
} as const;
export type UserListQuery = FromSchema<typeof userListQuery>;

export const householdListQuery = {
  type: 'object',
  additionalProperties: false,
  properties: { q: search, sort, dir, after, limit },
} as const;
export type HouseholdListQuery = FromSchema<typeof householdListQuery>;

export const auditQuery = {
  type: 'object',
  additionalProperties: false,
  properties: {
    action: { type: 'string', enum: ['', ...AUDIT_ACTIONS] },
    targetType: { type: 'string', enum: ['', ...AUDIT_TARGET_TYPES] },
    targetId: { type: 'string', maxLength: 100 },
    after,
    limit,
  },
} as const;
export type AuditQuery = FromSchema<typeof auditQuery>;

export const releaseListQuery = {
  type: 'object',
  additionalProperties: false,
  properties: { after, limit },
} as const;
export type ReleaseListQuery = FromSchema<typeof releaseListQuery>;

export const audienceQuery = {
  type: 'object',
  additionalProperties: false,
  properties: { version: { type: 'string', maxLength: 200 } },
} as const;
export type AudienceQuery = FromSchema<typeof audienceQuery>;

export const sessionParams = {
  type: 'object',
  required: ['id', 'sessionId'],
  properties: { id: ID, sessionId: ID },
} as const;

/** The body of the sign-in service's admin actions on one account. */
export const userActionBody = {
  type: 'object',
  additionalProperties: false,
  required: ['userId'],
  properties: { userId: ID },
} as const;
export type UserActionBody = FromSchema<typeof userActionBody>;

export const MAX_BAN_REASON_LENGTH = 500;

export const banBody = {
  type: 'object',
  additionalProperties: false,
  required: ['userId'],
  properties: { userId: ID, banReason: { type: 'string', maxLength: 2000 } },
} as const;
export type BanBody = FromSchema<typeof banBody>;

/** The answer of every admin action that answers nothing else. */
export const doneAnswer = {
  type: 'object',
  additionalProperties: false,
  required: ['status'],
  properties: { status: { type: 'boolean' } },
} as const;
export type DoneAnswer = FromSchema<typeof doneAnswer>;
