import type { FastifyPluginAsync } from 'fastify';
import { escapeHtml } from '../platform/html.js';
import { listOutbox, type OutboxEmail } from './outbox.js';

/** The text of an e-mail with its web links made clickable. */
function bodyHtml(text: string): string {
  return escapeHtml(text).replace(/\bhttps?:\/\/[^\s<]+/g, (url) => `<a href="${url}">${url}</a>`);
}

function outboxPage(emails: OutboxEmail[]): string {
  const items = emails
    .map(
      (email) => `<article>
  <h2>${escapeHtml(email.subject)}</h2>
  <p class="meta">To ${escapeHtml(email.to)} · ${escapeHtml(email.createdAt)}</p>
  <pre>${bodyHtml(email.text)}</pre>
</article>`,
    )
    .join('\n');
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Fenmor outbox</title>
<style>
  body { font: 15px/1.5 system-ui, sans-serif; max-width: 48rem; margin: 2rem auto; padding: 0 1rem; }
  article { border: 1px solid #ccc; border-radius: 8px; padding: 0 1rem; margin: 1rem 0; }
  h2 { font-size: 1.05rem; }
  .meta { color: #666; }
  pre { white-space: pre-wrap; word-break: break-all; font: inherit; }
</style>
</head>
<body>
<h1>Outbox</h1>
<p>E-mails the local service would have sent, newest first.</p>
${items || '<p>No e-mails yet.</p>'}
</body>
</html>
`;
}

/**
 * The e-mails the service would have sent: JSON, or a small page for a browser. Its links are
 * live credentials, so it is for a person on this machine only: no page of another origin may
 * read it (no CORS, and the resource policy keeps it out of other sites' documents), and no
 * page may frame it.
 */
const outbox: FastifyPluginAsync = async (app) => {
  // With the demo off e-mails go to a private file: no page shows them.
  if (!app.serviceConfig.demo) return;
  app.get('/dev/outbox', async (request, reply) => {
    const emails = listOutbox(app.db);
    reply
      .header('cache-control', 'no-store')
      .header('x-frame-options', 'DENY')
      .header('cross-origin-resource-policy', 'same-origin')
      .header('x-content-type-options', 'nosniff');
    if ((request.headers.accept ?? '').includes('text/html')) {
      reply
        .type('text/html; charset=utf-8')
        .header(
          'content-security-policy',
          "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'",
        );
      return outboxPage(emails);
    }
    return emails;
  });
};

export default outbox;
