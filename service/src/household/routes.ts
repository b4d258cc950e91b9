import type { FastifyInstance, FastifyPluginAsync, FastifyRequest } from 'fastify';
import { signUpLink } from '../auth/email-links.js';
import { looksLikeEmail } from '../auth/users.js';
import { emailSender } from '../demo/outbox.js';
import { HttpError } from '../platform/errors.js';
import { requireUser } from '../auth/sessions.js';
import { NO_HOUSEHOLD_MESSAGE, requireOwner, type HouseholdAccess } from './access.js';
import { findHouseholdOf } from './households.js';
import { HOUSEHOLD_INVITE_TTL_MS, inviteToHousehold, revokeHouseholdInvite } from './invites.js';
import {
  householdName,
  removeMember,
  renameHousehold,
  setMemberRole,
  transferOwnership,
} from './members.js';
import {
  accessBody,
  householdResponse,
  inviteBody,
  inviteParams,
  memberParams,
  renameBody,
  transferBody,
  type GrantedRole,
  type Household,
} from './schemas.js';

const ACCESS_WORDS: Record<GrantedRole, string> = { MEMBER: 'edit access', VIEWER: 'view-only access' };

/** The household of the signed-in user; a 403 for an account in none. */
function householdOf(app: FastifyInstance, userId: string): Household {
  const found = findHouseholdOf(app.db, userId);
  if (!found) throw new HttpError(403, NO_HOUSEHOLD_MESSAGE);
  return found;
}


/**
 * The household and its members. Everyone in it reads it; only the owner changes it (its name,
 * access, removals, invites, ownership), and every change runs in one transaction together with
 * the check that the one asking is the owner. Every change answers the household as it is then.
 */
const household: FastifyPluginAsync = async (app) => {
  const { db } = app;
  const sendEmail = emailSender(db, app.serviceConfig);

  /** Runs `change` for the household's owner, refusing anyone else with `refusal`. */
  function ownerChange(
    request: FastifyRequest,
    refusal: string,
    change: (access: HouseholdAccess) => void,
  ): Household {
    const access = db.transaction(() => {
      const owner = requireOwner(request, refusal);
      change(owner);
      return owner;
    })();
    return householdOf(app, access.user.id);
  }

  app.get('/api/household', { schema: { response: householdResponse } }, async (request) =>
    householdOf(app, requireUser(request).user.id),
  );

  app.patch<{ Body: { name: string } }>(
    '/api/household',
    { schema: { body: renameBody, response: householdResponse } },
    async (request) => {
      const name = householdName(request.body.name);
      return ownerChange(request, 'Only the owner can rename the household.', ({ householdId }) => {
        renameHousehold(db, householdId, name);
      });
    },
  );

  app.patch<{ Params: { userId: string }; Body: { role: GrantedRole } }>(
    '/api/household/members/:userId',
    { schema: { params: memberParams, body: accessBody, response: householdResponse } },
    async (request) =>
      ownerChange(request, "Only the owner can change someone's access.", ({ householdId }) => {
        setMemberRole(db, householdId, request.params.userId, request.body.role);
      }),
  );

  app.delete<{ Params: { userId: string } }>(
    '/api/household/members/:userId',
    { schema: { params: memberParams, response: householdResponse } },
    async (request) =>
      ownerChange(request, 'Only the owner can remove members.', ({ householdId }) => {
        removeMember(db, householdId, request.params.userId);
      }),
  );

  app.post<{ Body: { email: string; role: GrantedRole } }>(
    '/api/household/invites',
    { schema: { body: inviteBody, response: householdResponse } },
    async (request) => {
      const email = request.body.email.trim();
      if (!looksLikeEmail(email)) throw new HttpError(400, 'Enter a valid email address.');
      const { role } = request.body;
      return ownerChange(request, 'Only the owner can invite people.', ({ householdId, user }) => {
        const now = app.now();
        const invite = inviteToHousehold(db, { householdId, email, role, invitedBy: user.id }, now);
        const name = db.prepare('SELECT name FROM households WHERE id = ?').pluck().get(householdId) as string;
        const days = Math.round(HOUSEHOLD_INVITE_TTL_MS / (24 * 60 * 60 * 1000));
        sendEmail(
          request.log,
          {
            kind: 'household invite',
            to: email,
            subject: `${user.name} invited you to ${name} on Fenmor`,
            text: [
              'Hi,',
              '',
              `${user.name} invited you to join the household "${name}" on Fenmor, with ${ACCESS_WORDS[role]}.`,
              'Everyone in the household sees the same accounts, transactions, and budgets.',
              '',
              'Create your account here; the invite code is filled in for you:',
              signUpLink(app.serviceConfig.clientOrigin, invite.code),
              '',
              `Invite code: ${invite.code}`,
              '',
              'Already have a Fenmor account with this address? Sign in, and you join the household.',
              '',
              `The invite expires in ${String(days)} days. If you were not expecting it, ignore this email.`,
            ].join('\n'),
          },
          now,
        );
      });
    },
  );

  app.delete<{ Params: { id: string } }>(
    '/api/household/invites/:id',
    { schema: { params: inviteParams, response: householdResponse } },
    async (request) =>
      ownerChange(request, 'Only the owner can revoke invites.', ({ householdId }) => {
        revokeHouseholdInvite(db, householdId, request.params.id, app.now());
      }),
  );

  app.post<{ Body: { userId: string } }>(
    '/api/household/transfer',
    { schema: { body: transferBody, response: householdResponse } },
    async (request) =>
      ownerChange(request, 'Only the owner can transfer ownership.', ({ householdId, user }) => {
        transferOwnership(db, householdId, user.id, request.body.userId);
      }),
  );
};

export default household;
