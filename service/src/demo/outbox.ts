import { closeSync, fchmodSync, mkdirSync, openSync, writeSync } from 'node:fs';
import { dirname } from 'node:path';
import type { FastifyBaseLogger } from 'fastify';
import type { ServiceConfig } from '../platform/config.js';
import type { Db } from '../platform/db.js';

/**
 * The service sends no e-mail. In the demo, what it would send goes to the outbox table, readable
 * at /dev/outbox. With the demo off that page does not exist (its links are live credentials and
 * any local program could read it): e-mails are appended to a file only the user can read, or,
 * for an in-memory database, kept in its table. Either way one line naming the kind and the
 * recipient (never the link) goes to the log.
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

export type SendEmail = (log: FastifyBaseLogger, email: NewEmail, now: number) => void;

/**
 * What became of an e-mail, for the system health page. Nothing is delivered, so nothing bounces,
 * except mail to the reserved top-level domain "invalid", which never exists: it counts as
 * bounced, as a real mail service would report it.
 */
function noteEmailEvent(db: Db, to: string, now: number): void {
  const kind = /\.invalid$/i.test(to.trim()) ? 'bounced' : 'sent';
  db.prepare('INSERT INTO email_events (kind, created_at) VALUES (?, ?)').run(kind, new Date(now).toISOString());
}

/** How this service "sends" an e-mail, by its settings. */
export function emailSender(db: Db, config: Pick<ServiceConfig, 'demo' | 'outboxFile'>): SendEmail {
  const file = config.demo ? null : config.outboxFile;
  if (file === null) {
    const where = config.demo ? 'see /dev/outbox' : 'kept in memory';
    return (log, email, now) => {
      noteEmailEvent(db, email.to, now);
      db.prepare('INSERT INTO outbox (to_address, subject, body, created_at) VALUES (?, ?, ?, ?)').run(
        email.to,
        email.subject,
        email.text,
        new Date(now).toISOString(),
      );
      log.info(`outbox: ${email.kind} for ${email.to}, ${where}`);
    };
  }
  return (log, email, now) => {
    appendPrivately(file, outboxEntry(email, now));
    noteEmailEvent(db, email.to, now);
    log.info(`outbox: ${email.kind} for ${email.to}, written to the outbox file`);
  };
}

/** One e-mail as the outbox file shows it. */
export function outboxEntry(email: Pick<NewEmail, 'to' | 'subject' | 'text'>, now: number): string {
  return [`----- ${new Date(now).toISOString()}`, `To: ${email.to}`, `Subject: ${email.subject}`, '', email.text, '', ''].join('\n');
}

/** Appends `text` to `path`, a file readable and writable by its owner only (its folder 0700 when made). */
function appendPrivately(path: string, text: string): void {
  mkdirSync(dirname(path), { recursive: true, mode: 0o700 });
  const fd = openSync(path, 'a', 0o600);
  try {
    // The mode given to open applies only to a new file.
    fchmodSync(fd, 0o600);
    writeSync(fd, text);
  } finally {
    closeSync(fd);
  }
}

/** Every e-mail in the outbox, newest first. */
export function listOutbox(db: Db): OutboxEmail[] {
  return db
    .prepare(
      'SELECT id, to_address AS "to", subject, body AS text, created_at AS createdAt FROM outbox ORDER BY id DESC',
    )
    .all() as OutboxEmail[];
}
