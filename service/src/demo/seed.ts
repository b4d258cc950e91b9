import { randomUUID } from 'node:crypto';
import type { ServiceConfig } from '../platform/config.js';
import { generateInviteCode } from '../platform/config.js';
import type { Db } from '../platform/db.js';
import type { HouseholdRole } from '../household/households.js';
import { createInvite } from '../household/invites.js';
import { hashPassword } from '../auth/passwords.js';
import { markTourCompleted } from '../profile/tour.js';
import { seedDemoMoney } from './seed-money.js';
import { seedDemoStaffData } from '../admin/demo.js';
import { setBackupCodes } from '../auth/two-factor.js';
import type { UserRole } from '../auth/users.js';

export type { HouseholdRole } from '../household/households.js';

export const DEMO_HOUSEHOLD_NAME = 'The Demo Household';

export interface DemoAccount {
  email: string;
  name: string;
  role: UserRole;
  emailVerified: boolean;
  /** Role in the demo household, or null for an account in no household. */
  householdRole: HouseholdRole | null;
  /** Two-step sign-in with the demo authenticator key and backup codes. */
  twoFactor: boolean;
}

export const DEMO_ACCOUNTS: readonly DemoAccount[] = [
  {
    email: 'demo@fenmor.local',
    name: 'Dana Demo',
    role: 'user',
    emailVerified: true,
    householdRole: 'OWNER',
    twoFactor: false,
  },
  {
    email: 'member@fenmor.local',
    name: 'Milo Member',
    role: 'user',
    emailVerified: true,
    householdRole: 'MEMBER',
    twoFactor: false,
  },
  {
    email: 'viewer@fenmor.local',
    name: 'Vera Viewer',
    role: 'user',
    emailVerified: true,
    householdRole: 'VIEWER',
    twoFactor: false,
  },
  {
    email: 'admin@fenmor.local',
    name: 'Ada Admin',
    role: 'admin',
    emailVerified: true,
    householdRole: 'MEMBER',
    twoFactor: true,
  },
  {
    email: 'nohousehold@fenmor.local',
    name: 'Noah Nohousehold',
    role: 'user',
    emailVerified: true,
    householdRole: null,
    twoFactor: false,
  },
  {
    email: 'unverified@fenmor.local',
    name: 'Uma Unverified',
    role: 'user',
    emailVerified: false,
    householdRole: null,
    twoFactor: false,
  },
];

/** An address invited into the demo household, so its pending invites are not empty. */
export const DEMO_HOUSEHOLD_INVITEE = 'guest@fenmor.local';

const DAY_MS = 24 * 60 * 60 * 1000;

/** The secrets the demo data is created with. */
export interface DemoSettings {
  password: string;
  /** Base32 authenticator key of the accounts with two-step sign-in. */
  totpSecret: string;
  backupCodes: readonly string[];
  /** A sign-up invite code that works once. */
  inviteCode: string;
}

export function demoSettingsOf(config: ServiceConfig): DemoSettings {
  return {
    password: config.demoPassword,
    totpSecret: config.demoTotpSecret,
    backupCodes: config.demoBackupCodes,
    inviteCode: config.demoInviteCode,
  };
}

/**
 * Creates the demo household, its user accounts, its money (institutions, bank accounts,
 * transactions, manual accounts) and a sign-up invite when the database has no users yet.
 * Returns true when it seeded, false when users already existed.
 */
export async function seedDemoData(
  db: Db,
  demo: DemoSettings,
  now: number = Date.now(),
): Promise<boolean> {
  const hasUsers = () => db.prepare('SELECT 1 FROM users LIMIT 1').get() !== undefined;
  if (hasUsers()) return false;

  // Each account gets its own salt; hashing runs on the thread pool, so do them together.
  const hashes = await Promise.all(DEMO_ACCOUNTS.map(() => hashPassword(demo.password)));

  return db.transaction(() => {
    if (hasUsers()) return false;
    const at = new Date(now).toISOString();
    const householdId = randomUUID();
    db.prepare('INSERT INTO households (id, name, created_at) VALUES (?, ?, ?)').run(
      householdId,
      DEMO_HOUSEHOLD_NAME,
      at,
    );
    const insertUser = db.prepare(
      `INSERT INTO users (id, email, name, password_hash, email_verified, role, two_factor_enabled, two_factor_secret,
                          created_at, updated_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    const insertMember = db.prepare(
      'INSERT INTO household_members (household_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)',
    );
    let ownerId: string | null = null;
    let adminId: string | null = null;
    DEMO_ACCOUNTS.forEach((account, index) => {
      const userId = randomUUID();
      insertUser.run(
        userId,
        account.email,
        account.name,
        hashes[index],
        account.emailVerified ? 1 : 0,
        account.role,
        account.twoFactor ? 1 : 0,
        account.twoFactor ? demo.totpSecret : null,
        at,
        at,
      );
      // The demo accounts have been shown around already; new accounts get the tour.
      markTourCompleted(db, userId, now);
      // Members join one after another, so the household lists them in this order.
      if (account.householdRole)
        insertMember.run(
          householdId,
          userId,
          account.householdRole,
          new Date(now + index).toISOString(),
        );
      if (account.householdRole === 'OWNER') ownerId = userId;
      if (account.role === 'admin') adminId ??= userId;
      if (account.twoFactor) setBackupCodes(db, userId, demo.backupCodes, now);
    });
    seedDemoMoney(db, householdId, ownerId, now);
    createInvite(db, { code: demo.inviteCode, kind: 'signup', ttlMs: 365 * DAY_MS }, now);
    createInvite(
      db,
      {
        code: generateInviteCode(),
        kind: 'household',
        email: DEMO_HOUSEHOLD_INVITEE,
        householdId,
        role: 'VIEWER',
        invitedBy: ownerId,
        ttlMs: 14 * DAY_MS,
      },
      now,
    );
    if (adminId !== null) seedDemoStaffData(db, adminId, now);
    return true;
  })();
}
