import { randomUUID } from 'node:crypto';
import type { Db } from './db.js';
import { hashPassword } from './passwords.js';
import type { UserRole } from './users.js';

export type HouseholdRole = 'OWNER' | 'MEMBER' | 'VIEWER';

export const DEMO_HOUSEHOLD_NAME = 'The Demo Household';

export interface DemoAccount {
  email: string;
  name: string;
  role: UserRole;
  emailVerified: boolean;
  /** Role in the demo household, or null for an account in no household. */
  householdRole: HouseholdRole | null;
}

export const DEMO_ACCOUNTS: readonly DemoAccount[] = [
  { email: 'demo@fenmor.local', name: 'Dana Demo', role: 'user', emailVerified: true, householdRole: 'OWNER' },
  { email: 'member@fenmor.local', name: 'Milo Member', role: 'user', emailVerified: true, householdRole: 'MEMBER' },
  { email: 'viewer@fenmor.local', name: 'Vera Viewer', role: 'user', emailVerified: true, householdRole: 'VIEWER' },
  { email: 'admin@fenmor.local', name: 'Ada Admin', role: 'admin', emailVerified: true, householdRole: 'MEMBER' },
  { email: 'nohousehold@fenmor.local', name: 'Noah Nohousehold', role: 'user', emailVerified: true, householdRole: null },
  { email: 'unverified@fenmor.local', name: 'Uma Unverified', role: 'user', emailVerified: false, householdRole: null },
];

/**
 * Creates the demo household and accounts when the database has no users yet.
 * Returns true when it seeded, false when users already existed.
 */
export async function seedDemoData(db: Db, password: string): Promise<boolean> {
  const hasUsers = () => db.prepare('SELECT 1 FROM users LIMIT 1').get() !== undefined;
  if (hasUsers()) return false;

  // Each account gets its own salt; hashing runs on the thread pool, so do them together.
  const hashes = await Promise.all(DEMO_ACCOUNTS.map(() => hashPassword(password)));

  return db.transaction(() => {
    if (hasUsers()) return false;
    const now = new Date().toISOString();
    const householdId = randomUUID();
    db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run(
      householdId,
      DEMO_HOUSEHOLD_NAME,
      now,
    );
    const insertUser = db.prepare(
      `INSERT INTO users (id, email, name, password_hash, email_verified, role, two_factor_enabled, created_at, updated_at)
       VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)`,
    );
    const insertMember = db.prepare(
      'INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)',
    );
    DEMO_ACCOUNTS.forEach((account, index) => {
      const userId = randomUUID();
      insertUser.run(userId, account.email, account.name, hashes[index], account.emailVerified ? 1 : 0, account.role, now, now);
      if (account.householdRole) insertMember.run(householdId, userId, account.householdRole, now);
    });
    return true;
  })();
}
