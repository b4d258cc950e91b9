// The console's writes. Reads go through `useLoad` and `useList` with their addresses.

import { adminAuthPost, apiRequest, jsonRequest } from '../api';
import type {
  ReleaseAudience,
  ReleasePublished,
  Invite,
  SyncQueued,
  WaitlistInvited,
} from './types';

const id = encodeURIComponent;

export const sendInvite = (email: string, expiresInDays: number) =>
  jsonRequest<Invite>('/api/admin/invites', 'POST', { email, expiresInDays });
export const resendInvite = (inviteId: string) =>
  jsonRequest(`/api/admin/invites/${id(inviteId)}/resend`, 'POST', {});
export const revokeInvite = (inviteId: string) =>
  jsonRequest(`/api/admin/invites/${id(inviteId)}/revoke`, 'POST', {});

export const inviteFromWaitlist = (ids: string[]) =>
  jsonRequest<WaitlistInvited>('/api/admin/waitlist/invite', 'POST', { ids });
export const removeFromWaitlist = (entryId: string) =>
  apiRequest(`/api/admin/waitlist/${id(entryId)}`, { method: 'DELETE' });

export const revokeSession = (userId: string, sessionId: string) =>
  apiRequest(`/api/admin/users/${id(userId)}/sessions/${id(sessionId)}`, { method: 'DELETE' });
export const resendVerification = (userId: string) =>
  jsonRequest(`/api/admin/users/${id(userId)}/resend-verification`, 'POST', {});
export const markUnverified = (userId: string) =>
  jsonRequest(`/api/admin/users/${id(userId)}/unverify`, 'POST', {});
/** A sign-in service action on the user: impersonate-user, ban-user, remove-user, … */
export const userAction = (action: string, userId: string) => adminAuthPost(action, { userId });

export const syncHousehold = (householdId: string) =>
  jsonRequest<SyncQueued>(`/api/admin/households/${id(householdId)}/sync`, 'POST', {});

export const releaseAudience = (version: string, signal: AbortSignal) =>
  apiRequest<ReleaseAudience>(`/api/admin/releases/audience?version=${id(version)}`, { signal });
export const publishRelease = (draft: {
  version: string;
  title: string;
  markdown: string;
  link: string;
}) =>
  jsonRequest<ReleasePublished>('/api/admin/releases', 'POST', {
    version: draft.version.trim(),
    title: draft.title.trim(),
    markdown: draft.markdown,
    ...(draft.link.trim() === '' ? {} : { link: draft.link.trim() }),
  });
