import { GROUPS, KINDS, type Kind } from './kinds.js';

/** One notification, as lists, the single read and the live feed send it. */
export const notificationSchema = {
  type: 'object',
  required: ['id', 'kind', 'title', 'body', 'createdAt', 'readAt'],
  additionalProperties: false,
  properties: {
    id: { type: 'string' },
    kind: { type: 'string', enum: KINDS },
    title: { type: 'string' },
    body: { type: 'string' },
    createdAt: { type: 'string' },
    readAt: { type: ['string', 'null'] },
    detail: {
      type: 'object',
      required: ['markdown'],
      additionalProperties: false,
      properties: { markdown: { type: 'string' }, link: { type: 'string' } },
    },
    href: { type: 'string' },
  },
} as const;

export interface Notification {
  id: string;
  kind: Kind;
  title: string;
  body: string;
  createdAt: string;
  readAt: string | null;
  detail?: { markdown: string; link?: string };
  href?: string;
}

export const listAnswerSchema = {
  type: 'object',
  required: ['items', 'unreadCount', 'nextCursor', 'counts'],
  additionalProperties: false,
  properties: {
    items: { type: 'array', items: notificationSchema },
    unreadCount: { type: 'integer' },
    nextCursor: { type: ['string', 'null'] },
    counts: {
      type: 'object',
      required: GROUPS,
      additionalProperties: false,
      properties: Object.fromEntries(GROUPS.map((group) => [group, { type: 'integer' }])),
    },
  },
} as const;

export interface ListAnswer {
  items: Notification[];
  unreadCount: number;
  nextCursor: string | null;
  counts: Record<(typeof GROUPS)[number], number>;
}

export const listQuerySchema = {
  type: 'object',
  additionalProperties: false,
  properties: {
    unread: { type: 'string', enum: ['1', '0', 'true', 'false'] },
    group: { type: 'string', enum: GROUPS },
    cursor: { type: 'string', pattern: '^[0-9]{1,15}$' },
    limit: { type: 'integer', minimum: 1, maximum: 100 },
  },
} as const;

const preferenceRow = {
  type: 'object',
  required: ['kind', 'inApp', 'email'],
  additionalProperties: false,
  properties: { kind: { type: 'string', enum: KINDS }, inApp: { type: 'boolean' }, email: { type: 'boolean' } },
} as const;

export const preferencesSchema = {
  type: 'object',
  required: ['rows'],
  additionalProperties: false,
  properties: { rows: { type: 'array', items: preferenceRow, maxItems: KINDS.length * 2 } },
} as const;

export const readBodySchema = {
  type: 'object',
  required: ['ids'],
  additionalProperties: false,
  properties: { ids: { type: 'array', items: { type: 'string', maxLength: 100 }, maxItems: 500 } },
} as const;

export const emptyAnswerSchema = { type: 'object', additionalProperties: false, properties: {} } as const;
