import type { FastifyBaseLogger } from 'fastify';
import type { Db } from '../platform/db.js';

/**
 * The service sends no e-mail: what it would send goes to the outbox table, readable at
 * /dev/outbox, and one line naming the kind and the recipient (never the link) goes to the log.
 */
export interface OutboxEmail {
  id: number;
  to: string;
  subject: string;
  text: string;
  createdAt: string;
}

export interface NewEmail {
  to: string;
  subject: string;
  text: string;
  /** Words for the log line, such as "verification e-mail". */
  kind: string;
}

export function sendEmail(db: Db, log: FastifyBaseLogger, email: NewEmail, now: number): void {
  db.prepare('INSERT INTO outbox (to_address, subject, body, created_at) VALUES (?, ?, ?, ?)').run(
    email.to,
    email.subject,
    email.text,
    new Date(now).toISOString(),
  );
  log.info(`outbox: ${email.kind} for ${email.to}, see /dev/outbox`);
}

/** Every e-mail in the outbox, newest first. */
export function listOutbox(db: Db): OutboxEmail[] {
  return db
    .prepare(
      'SELECT id, to_address AS "to", subject, body AS text, created_at AS createdAt FROM outbox ORDER BY id DESC',
    )
    .all() as OutboxEmail[];
}
