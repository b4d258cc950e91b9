import type { FastifyPluginAsync, FastifyReply } from 'fastify';
import { SAMPLE_INSTITUTIONS, sampleInstitution, type AccountTemplate } from '../institutions.js';
import { completeRelink, linkNewItem, type ItemRow } from '../items.js';
import {
  COMPLETE_SCRIPT_SOURCE,
  completePage,
  linkErrorPage,
  newLinkPage,
  relinkPage,
} from '../link-pages.js';
import { finishLinkSession, findLinkSession, isExpired, type LinkSessionRow } from '../link-sessions.js';

/** A submitted form: every value of each field, in order. */
type Form = Record<string, string[] | undefined>;

const FORM_BODY_LIMIT = 16 * 1024;

function parseForm(text: string): Form {
  const form: Form = Object.create(null) as Form;
  for (const [name, value] of new URLSearchParams(text)) (form[name] ??= []).push(value);
  return form;
}

const tokenParams = {
  type: 'object',
  required: ['linkToken'],
  properties: { linkToken: { type: 'string', maxLength: 200 } },
} as const;

interface Problem {
  status: number;
  heading: string;
  text: string;
}

const START_AGAIN = 'Start the bank connection again from Fenmor.';

/**
 * The hosted bank-link page that stands in for the provider's: the link token in the address is
 * the only credential. It works for 30 minutes, once; a finished link (either way) goes on to the
 * completion address, whose path is "/plaid/complete".
 */
const link: FastifyPluginAsync = async (app) => {
  app.addContentTypeParser(
    'application/x-www-form-urlencoded',
    { parseAs: 'string', bodyLimit: FORM_BODY_LIMIT },
    (_request, body, done) => done(null, parseForm(typeof body === 'string' ? body : body.toString('utf8'))),
  );

  /**
   * Where a finished link goes: the client's completion page on a web origin, else this service's
   * own; a failed link says so in the query ("?status=failed"), so the page does not claim success.
   */
  function completionUrl(status: 'linked' | 'failed' = 'linked'): string {
    const clientOrigin = app.serviceConfig.clientOrigin;
    const query = status === 'failed' ? '?status=failed' : '';
    if (/^https?:\/\//.test(clientOrigin)) return `${clientOrigin}/plaid/complete${query}`;
    return `${app.publicOrigin()}/plaid/complete${query}`;
  }

  function sendPage(reply: FastifyReply, status: number, html: string) {
    const clientOrigin = app.serviceConfig.clientOrigin;
    const formTargets = /^https?:\/\//.test(clientOrigin) ? `'self' ${clientOrigin}` : "'self'";
    return reply
      .code(status)
      .type('text/html; charset=utf-8')
      .header('cache-control', 'no-store')
      .header('referrer-policy', 'no-referrer')
      .header('x-frame-options', 'DENY')
      .header('cross-origin-resource-policy', 'same-origin')
      .header(
        'content-security-policy',
        `default-src 'none'; style-src 'unsafe-inline'; form-action ${formTargets}; base-uri 'none'; frame-ancestors 'none'`,
      )
      .send(html);
  }

  /** Why a token cannot be used, or null when it can. */
  function problemOf(session: LinkSessionRow | undefined, item: ItemRow | undefined): Problem | null {
    if (!session) return { status: 404, heading: "This link isn't valid.", text: START_AGAIN };
    if (session.used === 1) return { status: 410, heading: 'This link has already been used.', text: START_AGAIN };
    if (isExpired(session, app.now())) {
      return { status: 410, heading: 'This link has expired.', text: `Links work for 30 minutes. ${START_AGAIN}` };
    }
    if (session.kind === 'relink' && !item) {
      return { status: 410, heading: 'This bank connection no longer exists.', text: START_AGAIN };
    }
    return null;
  }

  function load(token: string) {
    const session = findLinkSession(app.db, token);
    const item =
      session?.kind === 'relink' && session.item_id
        ? (app.db
            .prepare('SELECT * FROM plaid_items WHERE id = ? AND household_id = ?')
            .get(session.item_id, session.household_id) as ItemRow | undefined)
        : undefined;
    return { session, item, problem: problemOf(session, item) };
  }

  function relinkView(action: string, session: LinkSessionRow, item: ItemRow): string {
    const offered = JSON.parse(item.available_accounts) as AccountTemplate[];
    return relinkPage(action, item.institution_name, session.account_selection === 1, offered);
  }

  app.get<{ Params: { linkToken: string } }>('/link/:linkToken', { schema: { params: tokenParams } }, async (request, reply) => {
    const { session, item, problem } = load(request.params.linkToken);
    if (problem) return sendPage(reply, problem.status, linkErrorPage(problem.heading, problem.text));
    const action = `/link/${encodeURIComponent(request.params.linkToken)}`;
    if (session!.kind === 'relink') return sendPage(reply, 200, relinkView(action, session!, item!));
    return sendPage(reply, 200, newLinkPage(action, SAMPLE_INSTITUTIONS));
  });

  app.post<{ Params: { linkToken: string }; Body: unknown }>(
    '/link/:linkToken',
    { schema: { params: tokenParams }, bodyLimit: FORM_BODY_LIMIT },
    async (request, reply) => {
      const { session, item, problem } = load(request.params.linkToken);
      if (problem) return sendPage(reply, problem.status, linkErrorPage(problem.heading, problem.text));
      const form: Form = request.body && typeof request.body === 'object' ? (request.body as Form) : {};
      const field = (name: string): string[] => (Array.isArray(form[name]) ? form[name]! : []);
      const action = `/link/${encodeURIComponent(request.params.linkToken)}`;
      const now = app.now();

      switch (field('action')[0]) {
        case 'fail':
          finishLinkSession(app.db, session!, 'failed');
          return reply.redirect(completionUrl('failed'), 303);
        case 'connect':
          break;
        default:
          return sendPage(
            reply,
            400,
            session!.kind === 'relink'
              ? relinkView(action, session!, item!)
              : newLinkPage(action, SAMPLE_INSTITUTIONS, { error: 'Choose Connect or Fail.' }),
          );
      }

      if (session!.kind === 'relink') {
        app.db.transaction(() => {
          completeRelink(app.db, item!, session!.account_selection === 1, now);
          finishLinkSession(app.db, session!, 'linked');
        })();
        return reply.redirect(completionUrl(), 303);
      }

      const key = field('institution')[0] ?? '';
      const institution = sampleInstitution(key);
      if (!institution) {
        return sendPage(reply, 400, newLinkPage(action, SAMPLE_INSTITUTIONS, { error: 'Choose your bank.' }));
      }
      const chosen = new Set(
        field('account')
          .filter((value) => value.startsWith(`${key}:`))
          .map((value) => Number(value.slice(key.length + 1))),
      );
      const templates = institution.accounts.filter((_template, index) => chosen.has(index));
      if (templates.length === 0) {
        return sendPage(
          reply,
          400,
          newLinkPage(action, SAMPLE_INSTITUTIONS, { chosen: key, error: 'Choose at least one account to share.' }),
        );
      }
      app.db.transaction(() => {
        const created = linkNewItem(
          app.db,
          {
            householdId: session!.household_id,
            userId: session!.user_id,
            institutionId: institution.institutionId,
            institutionName: institution.name,
          },
          templates,
          now,
        );
        finishLinkSession(app.db, session!, 'linked', created.id);
      })();
      return reply.redirect(completionUrl(), 303);
    },
  );

  app.get<{ Querystring: { status?: string } }>('/plaid/complete', async (request, reply) => {
    return reply
      .type('text/html; charset=utf-8')
      .header('cache-control', 'no-store')
      .header(
        'content-security-policy',
        `default-src 'none'; style-src 'unsafe-inline'; script-src ${COMPLETE_SCRIPT_SOURCE}; base-uri 'none'`,
      )
      .send(completePage(request.query.status === 'failed' ? 'failed' : 'linked'));
  });
};

export default link;
