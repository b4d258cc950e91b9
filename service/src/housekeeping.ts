import type { Db } from './platform/db.js';
import { deleteExpiredSessions } from './auth/sessions.js';

/** How often the service clears out what has expired while it runs. */
export const HOUSEKEEPING_INTERVAL_MS = 60 * 60 * 1000;
/** A finished or expired bank link still answers its status this long after its end. */
export const LINK_SESSION_KEEP_MS = 60 * 60 * 1000;

/**
 * Deletes what can no longer be used: expired sessions, pending two-step sign-ins, trusted
 * devices and e-mailed links (used ones are deleted when used), and bank-link sessions an hour
 * past their end. Returns how many rows went, per table.
 */
export function pruneExpired(db: Db, now: number): Record<string, number> {
  const at = new Date(now).toISOString();
  const linkEnd = new Date(now - LINK_SESSION_KEEP_MS).toISOString();
  return db.transaction(() => ({
    sessions: deleteExpiredSessions(db, now),
    pending_two_factor: db.prepare('DELETE FROM pending_two_factor WHERE expires_at <= ?').run(at).changes,
    trusted_devices: db.prepare('DELETE FROM trusted_devices WHERE expires_at <= ?').run(at).changes,
    account_tokens: db.prepare('DELETE FROM account_tokens WHERE expires_at <= ?').run(at).changes,
    link_sessions: db.prepare('DELETE FROM link_sessions WHERE expires_at <= ?').run(linkEnd).changes,
  }))();
}
