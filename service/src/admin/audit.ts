import { randomUUID } from 'node:crypto';
import type { Db } from '../platform/db.js';
import { DEFAULT_PAGE_SIZE, decodeCursor, pageOf } from './paging.js';
import type { AuditAction, AuditEntry, AuditList, AuditQuery, AuditTargetType } from './schemas.js';

export interface AuditTarget {
  type: AuditTargetType;
  id: string;
}

/**
 * Records a staff action. Callers run it in the transaction of the action itself, so the entry
 * exists exactly when the action took effect.
 */
export function recordAudit(db: Db, adminId: string, action: AuditAction, target: AuditTarget, now: number): void {
  db.prepare('INSERT INTO admin_audit (id, action, target_type, target_id, admin_id, created_at) VALUES (?, ?, ?, ?, ?, ?)').run(
    randomUUID(),
    action,
    target.type,
    target.id,
    adminId,
    new Date(now).toISOString(),
  );
}

interface AuditRow {
  seq: number;
  id: string;
  action: AuditAction;
  targetType: AuditTargetType;
  targetId: string;
  adminEmail: string | null;
  createdAt: string;
}

/** The audit log, newest first, filtered by action, target type and exact target id. */
export function listAudit(db: Db, query: AuditQuery): AuditList {
  const limit = query.limit ?? DEFAULT_PAGE_SIZE;
  const where: string[] = [];
  const params: Array<string | number> = [];
  if (query.action) {
    where.push('a.action = ?');
    params.push(query.action);
  }
  if (query.targetType) {
    where.push('a.target_type = ?');
    params.push(query.targetType);
  }
  if (query.targetId) {
    where.push('a.target_id = ?');
    params.push(query.targetId.trim());
  }
  const cursor = decodeCursor('audit', query.after);
  if (cursor) {
    where.push('a.seq < ?');
    params.push(Number(cursor.key));
  }
  const rows = db
    .prepare(
      `SELECT a.seq, a.id, a.action, a.target_type AS targetType, a.target_id AS targetId, u.email AS adminEmail,
              a.created_at AS createdAt
         FROM admin_audit a LEFT JOIN users u ON u.id = a.admin_id
        ${where.length > 0 ? `WHERE ${where.join(' AND ')}` : ''}
        ORDER BY a.seq DESC LIMIT ?`,
    )
    .all(...params, limit + 1) as AuditRow[];
  const page = pageOf(rows, limit, 'audit', (row) => row.seq, (row) => row.id);
  return { rows: page.rows.map(toEntry), next: page.next };
}

function toEntry(row: AuditRow): AuditEntry {
  return {
    id: row.id,
    action: row.action,
    targetType: row.targetType,
    targetId: row.targetId,
    admin: row.adminEmail === null ? null : { email: row.adminEmail },
    createdAt: row.createdAt,
  };
}
