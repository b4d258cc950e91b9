import type { Db } from '../platform/db.js';

export function hasCompletedTour(db: Db, userId: string): boolean {
  return db.prepare('SELECT 1 FROM tour_completions WHERE user_id = ?').get(userId) !== undefined;
}

/** Records that the user finished or skipped the tour; the first time is kept. */
export function markTourCompleted(db: Db, userId: string, now: number): void {
  db.prepare('INSERT OR IGNORE INTO tour_completions (user_id, completed_at) VALUES (?, ?)').run(
    userId,
    new Date(now).toISOString(),
  );
}
