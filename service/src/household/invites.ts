import { randomUUID } from 'node:crypto';
import type { Db } from '../platform/db.js';
import type { HouseholdRole } from './households.js';

export type InviteKind = 'signup' | 'household';

export interface Invite {
  id: string;
  code: string;
  kind: InviteKind;
  email: string | null;
  householdId: string | null;
  /** The role in the household for a household invite. */
  role: Exclude<HouseholdRole, 'OWNER'> | null;
  expiresAt: string;
}

export interface NewInvite {
  code: string;
  kind: InviteKind;
  email?: string | null;
  householdId?: string | null;
  role?: Exclude<HouseholdRole, 'OWNER'> | null;
  invitedBy?: string | null;
  ttlMs: number;
}

export function createInvite(db: Db, invite: NewInvite, now: number): Invite {
  const id = randomUUID();
  const expiresAt = new Date(now + invite.ttlMs).toISOString();
  db.prepare(
    `INSERT INTO invites (id, code, kind, email, household_id, role, invited_by, created_at, expires_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id,
    invite.code,
    invite.kind,
    invite.email ?? null,
    invite.householdId ?? null,
    invite.role ?? null,
    invite.invitedBy ?? null,
    new Date(now).toISOString(),
    expiresAt,
  );
  return {
    id,
    code: invite.code,
    kind: invite.kind,
    email: invite.email ?? null,
    householdId: invite.householdId ?? null,
    role: invite.role ?? null,
    expiresAt,
  };
}

/** The invite with this code when it can still be used (not used, revoked or expired). */
export function findUsableInvite(db: Db, code: string, now: number): Invite | null {
  const row = db
    .prepare(
      `SELECT id, code, kind, email, household_id, role, expires_at FROM invites
        WHERE code = ? AND used_at IS NULL AND revoked_at IS NULL AND expires_at > ?`,
    )
    .get(code.trim(), new Date(now).toISOString()) as
    | {
        id: string;
        code: string;
        kind: InviteKind;
        email: string | null;
        household_id: string | null;
        role: Invite['role'];
        expires_at: string;
      }
    | undefined;
  if (!row) return null;
  return {
    id: row.id,
    code: row.code,
    kind: row.kind,
    email: row.email,
    householdId: row.household_id,
    role: row.role,
    expiresAt: row.expires_at,
  };
}

/** Marks an invite used by `userId`; false when it was used or revoked meanwhile. */
export function markInviteUsed(db: Db, inviteId: string, userId: string, now: number): boolean {
  return (
    db
      .prepare(
        'UPDATE invites SET used_by = ?, used_at = ? WHERE id = ? AND used_at IS NULL AND revoked_at IS NULL',
      )
      .run(userId, new Date(now).toISOString(), inviteId).changes === 1
  );
}
