// The household settings' calls to the service. Each answers the household as it is after the
// change; the page reloads the household context instead of reading it.

import { jsonRequest } from '../api';
import type { AccessLevel, Household } from './types';

const member = (userId: string) => `/api/household/members/${encodeURIComponent(userId)}`;

export function renameHousehold(name: string): Promise<Household> {
  return jsonRequest<Household>('/api/household', 'PATCH', { name });
}

export function changeAccess(userId: string, role: AccessLevel): Promise<Household> {
  return jsonRequest<Household>(member(userId), 'PATCH', { role });
}

export function removeMember(userId: string): Promise<Household> {
  return jsonRequest<Household>(member(userId), 'DELETE');
}

export function sendInvite(email: string, role: AccessLevel): Promise<Household> {
  return jsonRequest<Household>('/api/household/invites', 'POST', { email: email.trim(), role });
}

export function revokeInvite(id: string): Promise<Household> {
  return jsonRequest<Household>(`/api/household/invites/${encodeURIComponent(id)}`, 'DELETE');
}

export function transferOwnership(userId: string): Promise<Household> {
  return jsonRequest<Household>('/api/household/transfer', 'POST', { userId });
}
