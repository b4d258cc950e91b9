import { randomUUID } from 'node:crypto';
import { expect } from 'vitest';
import { createSession } from '../../src/auth/sessions.js';
import type { Db } from '../../src/platform/db.js';
import { postJson, signIn, totpCode } from '../support/auth-helpers.js';
import type { RunningService } from '../support/helpers.js';

export const TOTP_SECRET = 'JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP';
export const ADMIN_EMAIL = 'admin@fenmor.local';

/** The seeded admin signed in through both steps, the second with a code from the demo key. */
export async function adminSession(service: RunningService, now: number): Promise<string> {
  const first = await signIn(service, ADMIN_EMAIL);
  expect(await first.json()).toEqual({ twoFactorRedirect: true });
  const pending = first.headers.get('set-two-factor-token')!;
  const second = await postJson(
    service,
    '/api/auth/two-factor/verify-totp',
    { code: totpCode(TOTP_SECRET, now) },
    { 'x-two-factor-token': pending },
  );
  expect(second.status).toBe(200);
  return second.headers.get('set-auth-token')!;
}

export interface NewUser {
  email: string;
  role?: 'user' | 'admin';
  twoFactor?: boolean;
  verified?: boolean;
  /** Founds a household of this name, as its owner. */
  household?: string;
  createdAt?: string;
}

/** An account made straight in the database, with a session; returns its id and token. */
export function addUser(db: Db, user: NewUser): { id: string; token: string; householdId: string | null } {
  const id = randomUUID();
  const at = user.createdAt ?? new Date().toISOString();
  db.prepare(
    `INSERT INTO users (id, email, name, password_hash, email_verified, role, two_factor_enabled, created_at, updated_at)
     VALUES (?, ?, ?, 'x', ?, ?, ?, ?, ?)`,
  ).run(id, user.email, user.email.split('@')[0], user.verified === false ? 0 : 1, user.role ?? 'user', user.twoFactor ? 1 : 0, at, at);
  let householdId: string | null = null;
  if (user.household) {
    householdId = randomUUID();
    db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run(householdId, user.household, at);
    db.prepare("INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, 'OWNER', ?)").run(householdId, id, at);
  }
  return { id, token: createSession(db, id).token, householdId };
}

export function userIdOf(db: Db, email: string): string {
  return db.prepare('SELECT id FROM users WHERE email = ?').pluck().get(email) as string;
}

/** The audit entries of a target, oldest first, as [action, admin id]. */
export function auditOf(db: Db, targetId: string): Array<[string, string | null]> {
  return (
    db.prepare('SELECT action, admin_id FROM admin_audit WHERE target_id = ? ORDER BY seq').all(targetId) as Array<{
      action: string;
      admin_id: string | null;
    }>
  ).map((row) => [row.action, row.admin_id]);
}
