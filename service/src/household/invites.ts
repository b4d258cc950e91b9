import { randomUUID } from 'node:crypto';
import { generateInviteCode } from '../platform/config.js';
import type { Db } from '../platform/db.js';
import { HttpError } from '../platform/errors.js';
import type { GrantedRole } from './schemas.js';

/** How long an invite sent from the household settings can be used. */
export const HOUSEHOLD_INVITE_TTL_MS = 7 * 24 * 60 * 60 * 1000;

export type InviteKind = 'signup' | 'household';

export interface Invite {
  id: string;
  code: string;
  kind: InviteKind;
  email: string | null;
  householdId: string | null;
  /** The role in the household for a household invite. */
  role: GrantedRole | null;
  expiresAt: string;
}

export interface NewInvite {
  code: string;
  kind: InviteKind;
  email?: string | null;
  householdId?: string | null;
  role?: GrantedRole | null;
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

/** Makes `userId` a member of the household with `role`. */
export function joinHousehold(db: Db, householdId: string, userId: string, role: GrantedRole, now: number): void {
  db.prepare('INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)').run(
    householdId,
    userId,
    role,
    new Date(now).toISOString(),
  );
}

/**
 * Invites `email` into the household with `role`, replacing an open invite to the same address.
 * Someone already in a household cannot be invited: a person belongs to one household at most.
 */
export function inviteToHousehold(
  db: Db,
  invite: { householdId: string; email: string; role: GrantedRole; invitedBy: string },
  now: number,
): Invite {
  const household = db
    .prepare(
      `SELECT m.household_id FROM household_members m JOIN users u ON u.id = m.user_id
        WHERE u.email = ?`,
    )
    .pluck()
    .get(invite.email) as string | undefined;
  if (household === invite.householdId) {
    throw new HttpError(409, `${invite.email} is already in the household.`);
  }
  if (household !== undefined) {
    throw new HttpError(409, `${invite.email} already belongs to another household.`);
  }
  db.prepare(
    `UPDATE invites SET revoked_at = ?
      WHERE kind = 'household' AND household_id = ? AND email = ? AND used_at IS NULL AND revoked_at IS NULL`,
  ).run(new Date(now).toISOString(), invite.householdId, invite.email);
  return createInvite(
    db,
    {
      code: generateInviteCode(),
      kind: 'household',
      email: invite.email,
      householdId: invite.householdId,
      role: invite.role,
      invitedBy: invite.invitedBy,
      ttlMs: HOUSEHOLD_INVITE_TTL_MS,
    },
    now,
  );
}

/** Revokes an open invite of the household; a 404 for any other id, other households' too. */
export function revokeHouseholdInvite(db: Db, householdId: string, inviteId: string, now: number): void {
  const revoked = db
    .prepare(
      `UPDATE invites SET revoked_at = ?
        WHERE id = ? AND kind = 'household' AND household_id = ? AND used_at IS NULL AND revoked_at IS NULL`,
    )
    .run(new Date(now).toISOString(), inviteId, householdId).changes;
  if (revoked === 0) throw new HttpError(404, 'No such invite in this household.');
}

/**
 * At sign-in, an account in no household joins the household of the newest usable invite sent
 * to its address (the address is known to be the account's: only verified accounts sign in).
 * Returns the household joined, or null.
 */
export function acceptHouseholdInvite(db: Db, user: { id: string; email: string }, now: number): string | null {
  return db.transaction(() => {
    if (db.prepare('SELECT 1 FROM household_members WHERE user_id = ?').get(user.id)) return null;
    const invite = db
      .prepare(
        `SELECT id, household_id AS householdId, role FROM invites
          WHERE kind = 'household' AND email = ? AND used_at IS NULL AND revoked_at IS NULL AND expires_at > ?
          ORDER BY created_at DESC, id DESC LIMIT 1`,
      )
      .get(user.email, new Date(now).toISOString()) as
      { id: string; householdId: string; role: GrantedRole } | undefined;
    if (!invite || !markInviteUsed(db, invite.id, user.id, now)) return null;
    joinHousehold(db, invite.householdId, user.id, invite.role, now);
    return invite.householdId;
  })();
}
