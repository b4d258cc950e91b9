import type { FastifyInstance } from 'fastify';
import { itemAccounts } from '../money/accounts/linked-institutions.js';
import { syncItem } from '../money/accounts/sync.js';
import type { ItemRow } from '../money/accounts/linked-institutions.js';
import type { Db } from '../platform/db.js';
import { localDay } from '../platform/days.js';
import { HttpError } from '../platform/errors.js';
import { redetectIfDetected } from '../planning/recurring/storage.js';
import { DEFAULT_PAGE_SIZE, afterCondition, containsPattern, decodeCursor, pageOf } from './paging.js';
import type { HouseholdDetail, HouseholdList, HouseholdListQuery } from './schemas.js';
import { itemCountsSql, sortOf } from './users.js';

interface HouseholdRowData {
  id: string;
  name: string;
  createdAt: string;
  ownerName: string | null;
  ownerEmail: string | null;
  itemsTotal: number;
  itemsFailing: number;
}

/** Every household, searched by a part of its name or its owner's name or address, or its exact id. */
export function listHouseholds(db: Db, query: HouseholdListQuery): HouseholdList {
  const limit = query.limit ?? DEFAULT_PAGE_SIZE;
  const where: string[] = [];
  const params: Array<string | number> = [];
  const q = query.q?.trim() ?? '';
  if (q !== '') {
    const pattern = containsPattern(q);
    where.push("(h.name LIKE ? ESCAPE '\\' OR o.name LIKE ? ESCAPE '\\' OR o.email LIKE ? ESCAPE '\\' OR h.id = ?)");
    params.push(pattern, pattern, pattern, q);
  }
  const { by, descending } = sortOf(query);
  const key = by === 'name' ? 'h.name COLLATE NOCASE' : 'h.created_at';
  const list = `households:${by}:${descending ? 'desc' : 'asc'}`;
  const cursor = afterCondition(decodeCursor(list, query.after), key, 'h.id', descending);
  if (cursor.sql) {
    where.push(cursor.sql);
    params.push(...cursor.params);
  }
  const dir = descending ? 'DESC' : 'ASC';
  const rows = db
    .prepare(
      `SELECT h.id, h.name, h.created_at AS createdAt, o.name AS ownerName, o.email AS ownerEmail, ${itemCountsSql('h.id')}
         FROM households h
         LEFT JOIN household_members om ON om.household_id = h.id AND om.role = 'OWNER'
         LEFT JOIN users o ON o.id = om.user_id
        ${where.length > 0 ? `WHERE ${where.join(' AND ')}` : ''}
        ORDER BY ${key} ${dir}, h.id ${dir} LIMIT ?`,
    )
    .all(...params, limit + 1) as HouseholdRowData[];
  const page = pageOf(rows, limit, list, (row) => (by === 'name' ? row.name : row.createdAt), (row) => row.id);
  return {
    rows: page.rows.map((row) => ({
      id: row.id,
      name: row.name,
      owner: row.ownerName !== null && row.ownerEmail !== null ? { name: row.ownerName, email: row.ownerEmail } : null,
      items: { total: row.itemsTotal, failing: row.itemsFailing },
      createdAt: row.createdAt,
    })),
    next: page.next,
  };
}

function requireHouseholdRecord(db: Db, id: string): { id: string; name: string; createdAt: string } {
  const household = db.prepare('SELECT id, name, created_at AS createdAt FROM households WHERE id = ?').get(id) as
    | { id: string; name: string; createdAt: string }
    | undefined;
  if (!household) throw new HttpError(404, 'Household not found.');
  return household;
}

/** One household: its members, its invites still open and its bank connections. */
export function householdDetail(db: Db, id: string, now: number): HouseholdDetail {
  const household = requireHouseholdRecord(db, id);
  const memberList = db
    .prepare(
      `SELECT m.user_id AS userId, u.name, m.role FROM household_members m JOIN users u ON u.id = m.user_id
        WHERE m.household_id = ? ORDER BY m.role = 'OWNER' DESC, m.joined_at, m.user_id`,
    )
    .all(id) as HouseholdDetail['memberList'];
  const pendingInvites = db
    .prepare(
      `SELECT id, email, expires_at AS expiresAt FROM invites
        WHERE household_id = ? AND kind = 'household' AND used_at IS NULL AND revoked_at IS NULL AND expires_at > ?
        ORDER BY created_at, id`,
    )
    .all(id, new Date(now).toISOString()) as HouseholdDetail['pendingInvites'];
  const itemList = db
    .prepare(
      `SELECT id, institution_name AS institutionName, last_synced_at AS lastSyncedAt, status FROM plaid_items
        WHERE household_id = ? ORDER BY created_at, id`,
    )
    .all(id) as HouseholdDetail['itemList'];
  return { ...household, memberList, pendingInvites, itemList };
}

/** The household's bank connections a sync can reach now (not those that need the member to act). */
export function syncableItems(db: Db, householdId: string): ItemRow[] {
  requireHouseholdRecord(db, householdId);
  return db
    .prepare("SELECT * FROM plaid_items WHERE household_id = ? AND status IN ('ACTIVE', 'PENDING_EXPIRATION') ORDER BY created_at, id")
    .all(householdId) as ItemRow[];
}

/**
 * Syncs the connections after the answer has gone, one at a time, as the household's own sync
 * does; a connection that fails is logged and the others still run.
 */
export function runQueuedSyncs(app: FastifyInstance, householdId: string, items: readonly ItemRow[]): void {
  const queue = items.map((item) => item.id);
  const next = () => {
    const id = queue.shift();
    if (id === undefined || !app.db.open) return;
    try {
      // As it is now: it may have been disconnected or broken meanwhile.
      const item = syncableItems(app.db, householdId).find((each) => each.id === id);
      if (item) {
        const accounts = itemAccounts(app.db, item.id);
        syncItem(app.db, item, accounts, app.now());
        redetectIfDetected(app.db, householdId, app.now(), localDay(app.now()), accounts.map((account) => account.id));
      }
    } catch (error) {
      app.log.warn({ err: error }, 'queued bank sync failed');
    }
    setImmediate(next);
  };
  setImmediate(next);
}
