import { randomUUID } from 'node:crypto';
import { generateInviteCode } from '../platform/config.js';
import type { Db } from '../platform/db.js';
import { createInvite } from '../household/invites.js';
import { recordAudit, type AuditTarget } from './audit.js';
import type { AuditAction } from './schemas.js';

const DAY_MS = 24 * 60 * 60 * 1000;

/** People on the demo waitlist and how many days ago they asked; the first two were invited. */
const DEMO_WAITLIST: ReadonlyArray<readonly [email: string, daysAgo: number]> = [
  ['rosa.delgado@example.com', 41],
  ['kenji.watanabe@example.com', 38],
  ['amara.okafor@example.com', 33],
  ['liam.obrien@example.com', 29],
  ['sofia.rossi@example.com', 24],
  ['noah.fischer@example.com', 19],
  ['priya.raman@example.com', 15],
  ['mateo.silva@example.com', 11],
  ['hannah.berg@example.com', 8],
  ['yusuf.demir@example.com', 5],
  ['chloe.martin@example.com', 3],
  ['ivan.petrov@example.com', 1],
];

/**
 * What the staff console of the demo starts with: a waitlist, sign-up invites in each state sent
 * by the demo admin, and the audit entries of those actions.
 */
export function seedDemoStaffData(db: Db, adminId: string, now: number): void {
  const at = (daysAgo: number) => now - daysAgo * DAY_MS;
  // The audit log lists entries in the order they were written: oldest first, as they happened.
  const audit: Array<{ action: AuditAction; target: AuditTarget; when: number }> = [];
  const insertEntry = db.prepare('INSERT INTO waitlist (id, email, created_at, invited_at, invite_id) VALUES (?, ?, ?, ?, ?)');
  DEMO_WAITLIST.forEach(([email, daysAgo], index) => {
    const id = randomUUID();
    if (index < 2) {
      const invitedAt = at(daysAgo - 2);
      const invite = createInvite(db, { code: generateInviteCode(), kind: 'signup', email, invitedBy: adminId, ttlMs: 7 * DAY_MS }, invitedAt);
      insertEntry.run(id, email, new Date(at(daysAgo)).toISOString(), new Date(invitedAt).toISOString(), invite.id);
      audit.push({ action: 'WAITLIST_INVITED', target: { type: 'WAITLIST', id }, when: invitedAt });
    } else {
      insertEntry.run(id, email, new Date(at(daysAgo)).toISOString(), null, null);
    }
  });

  // A pending invite, one that expires within a day, and one revoked.
  const sent = (email: string, daysAgo: number, ttlDays: number) => {
    const invite = createInvite(
      db,
      { code: generateInviteCode(), kind: 'signup', email, invitedBy: adminId, ttlMs: ttlDays * DAY_MS },
      at(daysAgo),
    );
    audit.push({ action: 'INVITE_SENT', target: { type: 'INVITE', id: invite.id }, when: at(daysAgo) });
    return invite;
  };
  sent('jordan.lee@example.com', 2, 14);
  sent('sam.patel@example.com', 6.5, 7);
  const revoked = sent('alex.kim@example.com', 4, 7);
  db.prepare('UPDATE invites SET revoked_at = ? WHERE id = ?').run(new Date(at(3)).toISOString(), revoked.id);
  audit.push({ action: 'INVITE_REVOKED', target: { type: 'INVITE', id: revoked.id }, when: at(3) });
  audit.sort((a, b) => a.when - b.when);
  for (const entry of audit) recordAudit(db, adminId, entry.action, entry.target, entry.when);
}
