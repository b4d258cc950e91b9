import type { FastifyPluginAsync, FastifyReply } from 'fastify';
import { requireUser } from '../../auth/sessions.js';
import { requireHousehold } from '../../household/access.js';
import { localDay } from '../../platform/days.js';
import { ensureDetected } from '../recurring/storage.js';
import { demoReport } from './demo.js';
import { monthReport } from './document.js';
import { monthLabel, renderReport } from './pdf.js';
import { monthInsights, reportMonths } from './storage.js';
import { insightsAnswer, monthParams, monthsAnswer } from './schemas.js';

/** The name a report is saved under: "fenmor-september-2026.pdf". */
const fileName = (month: string) => `fenmor-${monthLabel(month).toLowerCase().replace(' ', '-')}.pdf`;

function sendPdf(reply: FastifyReply, month: string, bytes: Buffer): Buffer {
  void reply
    .header('content-type', 'application/pdf')
    .header('content-disposition', `inline; filename="${fileName(month)}"`)
    .header('cache-control', 'private, no-store');
  return bytes;
}

/** Monthly reports: the months, each month's insights and its PDF; and the tour's sample PDF. */
const reports: FastifyPluginAsync = async (app) => {
  app.get('/api/reports/months', { schema: { response: { 200: monthsAnswer } } }, async (request) => {
    const { householdId } = requireHousehold(request);
    return { months: reportMonths(app.db, householdId, localDay(app.now())) };
  });

  app.get<{ Params: { month: string } }>(
    '/api/reports/monthly/:month/insights',
    { schema: { params: monthParams, response: { 200: insightsAnswer } } },
    async (request) => {
      const { householdId } = requireHousehold(request);
      const now = app.now();
      const today = localDay(now);
      ensureDetected(app.db, householdId, now, today);
      return monthInsights(app.db, householdId, request.params.month, today);
    },
  );

  app.get<{ Params: { month: string } }>(
    '/api/reports/monthly/:month/pdf',
    { schema: { params: monthParams } },
    async (request, reply) => {
      const { householdId } = requireHousehold(request);
      const now = app.now();
      const today = localDay(now);
      ensureDetected(app.db, householdId, now, today);
      const data = monthReport(app.db, householdId, request.params.month, today);
      return sendPdf(reply, data.month, await renderReport(data));
    },
  );

  // The tour's sample report holds no household's data: being signed in is enough.
  app.get('/api/reports/demo/pdf', async (request, reply) => {
    requireUser(request);
    const data = demoReport(localDay(app.now()));
    return sendPdf(reply, data.month, await renderReport(data));
  });
};

export default reports;
