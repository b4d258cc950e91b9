import type { Tone } from './ui';

/** Bank connection statuses: label and tone. */
export const ITEM_STATUS: Record<string, { label: string; tone: Tone }> = {
  ACTIVE: { label: 'Active', tone: 'good' },
  LOGIN_REQUIRED: { label: 'Login required', tone: 'bad' },
  PENDING_EXPIRATION: { label: 'Pending expiration', tone: 'warning' },
  REVOKED: { label: 'Revoked', tone: 'neutral' },
};

export const INVITE_STATUS: Record<string, { label: string; tone: Tone }> = {
  pending: { label: 'Pending', tone: 'warning' },
  accepted: { label: 'Accepted', tone: 'good' },
  expired: { label: 'Expired', tone: 'neutral' },
  revoked: { label: 'Revoked', tone: 'bad' },
};

export const itemStatus = (status: string) => ITEM_STATUS[status] ?? { label: status, tone: 'neutral' as const };
