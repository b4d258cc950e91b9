import type { FastifyInstance } from 'fastify';
import { noteBankAttention, publishRelease } from './events.js';

/**
 * The demo household's first notifications: each connection that needs attention, and the
 * release that brought notifications.
 */
export function seedDemoNotifications(app: FastifyInstance): void {
  publishRelease(app, {
    version: 'demo-notifications',
    title: 'Notifications are here',
    notes: [
      '## Stay on top of your money',
      '',
      'Fenmor now tells you when a bank needs you, a budget runs low or a bill is due.',
      '',
      'In detail, you hear from Fenmor when:',
      '',
      '- a **bank connection** needs you to sign in again,',
      '- a **budget** reaches 80% or passes its limit,',
      '- a **bill** is due in the next three days,',
      '- someone **joins** your household.',
      '',
      'Choose what reaches you in the app or by e-mail under *Settings → Notifications*.',
      '',
      '> Notifications arrive while Fenmor is open, and as desktop notices when its window is in the background.',
    ].join('\n'),
    link: 'https://fenmor.app/releases',
  });
  const items = app.db
    .prepare("SELECT id, household_id AS householdId, institution_name, status FROM plaid_items WHERE status IN ('LOGIN_REQUIRED', 'REVOKED')")
    .all() as Array<{ id: string; householdId: string; institution_name: string; status: string }>;
  for (const item of items) noteBankAttention(app, item.householdId, item);
}
