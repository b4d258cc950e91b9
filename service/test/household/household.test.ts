import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DEMO_HOUSEHOLD_INVITEE, DEMO_HOUSEHOLD_NAME } from '../../src/demo/seed.js';
import { findUserByEmail } from '../../src/auth/users.js';
import { sessionOf } from '../support/auth-helpers.js';
import { startService, type RunningService } from '../support/helpers.js';

let service: RunningService;
beforeAll(async () => {
  service = await startService();
});
afterAll(async () => {
  await service.close();
});

function getHousehold(token?: string) {
  return fetch(`${service.url}/api/household`, {
    headers: token ? { authorization: `Bearer ${token}` } : {},
  });
}

describe('GET /api/household', () => {
  it.each([
    ['demo@fenmor.local', 'OWNER'],
    ['member@fenmor.local', 'MEMBER'],
    ['viewer@fenmor.local', 'VIEWER'],
  ])('gives %s the household with its role %s', async (email, role) => {
    const res = await getHousehold(await sessionOf(service, email));
    expect(res.status).toBe(200);
    const household = (await res.json()) as Record<string, unknown> & {
      members: Array<Record<string, unknown>>;
      invites: Array<Record<string, unknown>>;
    };
    const id = (address: string) => findUserByEmail(service.app.db, address)!.id;
    expect(household).toMatchObject({
      name: DEMO_HOUSEHOLD_NAME,
      viewerRole: role,
      viewerUserId: id(email),
    });
    expect(household.householdId).toEqual(expect.any(String));
    expect(
      household.members.map(({ userId, name, email: address, role: memberRole }) => ({
        userId,
        name,
        email: address,
        role: memberRole,
      })),
    ).toEqual([
      {
        userId: id('demo@fenmor.local'),
        name: 'Dana Demo',
        email: 'demo@fenmor.local',
        role: 'OWNER',
      },
      {
        userId: id('member@fenmor.local'),
        name: 'Milo Member',
        email: 'member@fenmor.local',
        role: 'MEMBER',
      },
      {
        userId: id('viewer@fenmor.local'),
        name: 'Vera Viewer',
        email: 'viewer@fenmor.local',
        role: 'VIEWER',
      },
      {
        userId: id('admin@fenmor.local'),
        name: 'Ada Admin',
        email: 'admin@fenmor.local',
        role: 'MEMBER',
      },
    ]);
    // Pending invites show who and until when, never the code.
    expect(household.invites).toEqual([
      {
        id: expect.any(String),
        email: DEMO_HOUSEHOLD_INVITEE,
        role: 'VIEWER',
        expiresAt: expect.any(String),
      },
    ]);
  });

  it('answers 403 to an account in no household and 401 without a session', async () => {
    const res = await getHousehold(await sessionOf(service, 'nohousehold@fenmor.local'));
    expect(res.status).toBe(403);
    expect(await res.json()).toEqual({ message: 'You are not a member of a household.' });

    const anonymous = await getHousehold();
    expect(anonymous.status).toBe(401);
    expect(await anonymous.json()).toEqual({ message: 'Not signed in.' });
  });
});
