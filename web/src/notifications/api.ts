// The notifications' calls to the service.

import { apiRequest, jsonRequest } from '../api';
import type { AppNotification, NotificationGroup, NotificationList, PreferenceRow } from './types';

export interface ListQuery {
  unread?: boolean;
  group?: NotificationGroup | null;
  cursor?: string | null;
  limit?: number;
}

/** The list address: each parameter only when set ("unread" only when unread-only). */
export function listPath({ unread, group, cursor, limit }: ListQuery): string {
  const query = new URLSearchParams();
  if (unread) query.set('unread', '1');
  if (group) query.set('group', group);
  if (cursor) query.set('cursor', cursor);
  if (limit !== undefined) query.set('limit', String(limit));
  const text = query.toString();
  return text ? `/api/notifications?${text}` : '/api/notifications';
}

export function loadNotifications(query: ListQuery): Promise<NotificationList> {
  return apiRequest<NotificationList>(listPath(query));
}

export function loadNotification(id: string): Promise<AppNotification> {
  return apiRequest<AppNotification>(`/api/notifications/${encodeURIComponent(id)}`);
}

export function postRead(ids: readonly string[]): Promise<unknown> {
  return jsonRequest('/api/notifications/read', 'POST', { ids });
}

export function postReadAll(): Promise<unknown> {
  return jsonRequest('/api/notifications/read-all', 'POST', undefined);
}

export function loadPreferences(): Promise<{ rows: PreferenceRow[] }> {
  return apiRequest<{ rows: PreferenceRow[] }>('/api/notifications/preferences');
}

export function savePreferences(rows: readonly PreferenceRow[]): Promise<{ rows: PreferenceRow[] }> {
  return jsonRequest<{ rows: PreferenceRow[] }>('/api/notifications/preferences', 'PUT', { rows });
}
