import type { Db } from '../platform/db.js';
import { HttpError } from '../platform/errors.js';
import { DEFAULT_PAGE_SIZE, afterCondition, containsPattern, decodeCursor, pageOf } from './paging.js';
import type { AdminUserRow, RecentSignup, UserDetail, UserList, UserListQuery, UserSession } from './schemas.js';

/** Bank connections of the household `householdColumn` names (SQL): all, and those not active. */
export const itemCountsSql = (householdColumn: string) => `
  (SELECT COUNT(*) FROM plaid_items p WHERE p.household_id = ${householdColumn}) AS itemsTotal,
  (SELECT COUNT(*) FROM plaid_items p WHERE p.household_id = ${householdColumn} AND p.status != 'ACTIVE') AS itemsFailing`;

const USER_FIELDS = `u.id, u.name, u.email, u.email_verified AS emailVerified, u.banned_at AS bannedAt,
  u.two_factor_enabled AS twoFactorEnabled, u.last_active_at AS lastActiveAt, u.created_at AS createdAt,
  h.name AS householdName, m.role AS householdRole`;
const USER_FROM = 'FROM users u LEFT JOIN household_members m ON m.user_id = u.id LEFT JOIN households h ON h.id = m.household_id';
/** The code an account signed up with (SQL). */
const INVITE_CODE_SQL = '(SELECT code FROM invites WHERE used_by = u.id ORDER BY used_at LIMIT 1)';

interface UserRowData {
  id: string;
  name: string;
  email: string;
  emailVerified: number;
  bannedAt: string | null;
  twoFactorEnabled: number;
  lastActiveAt: string | null;
  createdAt: string;
  householdName: string | null;
  householdRole: 'OWNER' | 'MEMBER' | 'VIEWER' | null;
}

function toUserRow(row: UserRowData): AdminUserRow {
  return {
    id: row.id,
    name: row.name,
    email: row.email,
    household: row.householdName !== null && row.householdRole !== null ? { name: row.householdName, role: row.householdRole } : null,
    emailVerified: row.emailVerified === 1,
    banned: row.bannedAt !== null,
    twoFactorEnabled: row.twoFactorEnabled === 1,
    lastActiveAt: row.lastActiveAt,
    createdAt: row.createdAt,
  };
}

/** The sort of a list: by name (A to Z unless asked) or by creation (newest first unless asked). */
export function sortOf(query: { sort?: string; dir?: string }): { by: 'name' | 'createdAt'; descending: boolean } {
  const by = query.sort === 'name' ? 'name' : 'createdAt';
  const descending = query.dir ? query.dir === 'desc' : by === 'createdAt';
  return { by, descending };
}

/** Every account, searched by a part of the name or address or the exact id, filtered and sorted. */
export function listUsers(db: Db, query: UserListQuery): UserList {
  const limit = query.limit ?? DEFAULT_PAGE_SIZE;
  const where: string[] = [];
  const params: Array<string | number> = [];
  const q = query.q?.trim() ?? '';
  if (q !== '') {
    const pattern = containsPattern(q);
    where.push("(u.name LIKE ? ESCAPE '\\' OR u.email LIKE ? ESCAPE '\\' OR u.id = ?)");
    params.push(pattern, pattern, q);
  }
  if (query.verified) where.push(`u.email_verified = ${query.verified === 'yes' ? 1 : 0}`);
  if (query.twoFactor) where.push(`u.two_factor_enabled = ${query.twoFactor === 'yes' ? 1 : 0}`);
  const { by, descending } = sortOf(query);
  const key = by === 'name' ? 'u.name COLLATE NOCASE' : 'u.created_at';
  const list = `users:${by}:${descending ? 'desc' : 'asc'}`;
  const cursor = afterCondition(decodeCursor(list, query.after), key, 'u.id', descending);
  if (cursor.sql) {
    where.push(cursor.sql);
    params.push(...cursor.params);
  }
  const dir = descending ? 'DESC' : 'ASC';
  const rows = db
    .prepare(`SELECT ${USER_FIELDS} ${USER_FROM} ${where.length > 0 ? `WHERE ${where.join(' AND ')}` : ''} ORDER BY ${key} ${dir}, u.id ${dir} LIMIT ?`)
    .all(...params, limit + 1) as UserRowData[];
  const page = pageOf(rows, limit, list, (row) => (by === 'name' ? row.name : row.createdAt), (row) => row.id);
  return { rows: page.rows.map(toUserRow), next: page.next };
}

/** The newest accounts, with their household's name and the code they signed up with. */
export function recentSignups(db: Db, count: number): RecentSignup[] {
  const rows = db
    .prepare(`SELECT ${USER_FIELDS}, ${INVITE_CODE_SQL} AS inviteCode ${USER_FROM} ORDER BY u.created_at DESC, u.id DESC LIMIT ?`)
    .all(count) as Array<UserRowData & { inviteCode: string | null }>;
  return rows.map((row) => ({ ...toUserRow(row), householdName: row.householdName, inviteCode: row.inviteCode }));
}

/** One account as staff see it, with its household, bank connections and live sessions. */
export function userDetail(db: Db, id: string, now: number): UserDetail {
  const user = db
    .prepare(
      `SELECT u.id, u.name, u.email, u.email_verified AS emailVerified, u.two_factor_enabled AS twoFactorEnabled,
              u.banned_at AS bannedAt, u.ban_reason AS banReason, u.role, u.created_at AS createdAt,
              ${INVITE_CODE_SQL} AS inviteCode, h.id AS householdId, h.name AS householdName, m.role AS householdRole,
              ${itemCountsSql('h.id')}
         ${USER_FROM} WHERE u.id = ?`,
    )
    .get(id) as
    | {
        id: string;
        name: string;
        email: string;
        emailVerified: number;
        twoFactorEnabled: number;
        bannedAt: string | null;
        banReason: string | null;
        role: 'user' | 'admin';
        createdAt: string;
        inviteCode: string | null;
        householdId: string | null;
        householdName: string | null;
        householdRole: 'OWNER' | 'MEMBER' | 'VIEWER' | null;
        itemsTotal: number;
        itemsFailing: number;
      }
    | undefined;
  if (!user) throw new HttpError(404, 'User not found.');
  const sessions = db
    .prepare(
      `SELECT id, user_agent AS userAgent, ip_address AS ipAddress, COALESCE(updated_at, created_at) AS updatedAt,
              impersonated_by AS impersonatedBy
         FROM sessions WHERE user_id = ? AND expires_at > ? ORDER BY COALESCE(updated_at, created_at) DESC, id`,
    )
    .all(id, new Date(now).toISOString()) as UserSession[];
  return {
    id: user.id,
    name: user.name,
    email: user.email,
    emailVerified: user.emailVerified === 1,
    twoFactorEnabled: user.twoFactorEnabled === 1,
    banned: user.bannedAt !== null,
    banReason: user.bannedAt !== null ? user.banReason : null,
    role: user.role,
    createdAt: user.createdAt,
    inviteCode: user.inviteCode,
    household:
      user.householdId !== null && user.householdName !== null && user.householdRole !== null
        ? { id: user.householdId, name: user.householdName, role: user.householdRole }
        : null,
    items: { total: user.itemsTotal, failing: user.itemsFailing },
    sessions,
  };
}

/** The account an action names: its id, address, name and role; a 404 for an unknown id. */
export function requireAccount(db: Db, id: string): { id: string; email: string; name: string; role: string; banned: boolean; emailVerified: boolean } {
  const row = db.prepare('SELECT id, email, name, role, banned_at, email_verified FROM users WHERE id = ?').get(id) as
    | { id: string; email: string; name: string; role: string; banned_at: string | null; email_verified: number }
    | undefined;
  if (!row) throw new HttpError(404, 'User not found.');
  return { id: row.id, email: row.email, name: row.name, role: row.role, banned: row.banned_at !== null, emailVerified: row.email_verified === 1 };
}

/** Ends every session of an account and its sign-ins waiting for their second step. */
export function endAllSessions(db: Db, userId: string): number {
  db.prepare('DELETE FROM pending_two_factor WHERE user_id = ?').run(userId);
  return db.prepare('DELETE FROM sessions WHERE user_id = ?').run(userId).changes;
}

/**
 * Deletes an account. A household it owns alone goes with it (with all its data); a household it
 * owns with others passes to the member who joined first with edit access, else to the first
 * view-only member.
 */
export function removeAccount(db: Db, userId: string): { householdDeleted: string | null } {
  const owned = db.prepare("SELECT household_id FROM household_members WHERE user_id = ? AND role = 'OWNER'").pluck().get(userId) as
    | string
    | undefined;
  db.prepare('DELETE FROM users WHERE id = ?').run(userId);
  if (owned === undefined) return { householdDeleted: null };
  const successor = db
    .prepare(
      `SELECT user_id FROM household_members WHERE household_id = ?
        ORDER BY role = 'MEMBER' DESC, joined_at, user_id LIMIT 1`,
    )
    .pluck()
    .get(owned) as string | undefined;
  if (successor === undefined) {
    db.prepare('DELETE FROM households WHERE id = ?').run(owned);
    return { householdDeleted: owned };
  }
  db.prepare("UPDATE household_members SET role = 'OWNER' WHERE household_id = ? AND user_id = ?").run(owned, successor);
  return { householdDeleted: null };
}
