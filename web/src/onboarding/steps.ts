// The tour's steps and the rules for moving between them.

/**
 * An element the demonstration acts on: the `nth` (from 0) match of `selector`, or of the first
 * of several selectors that matches anything.
 */
export interface Target {
  selector: string | string[];
  nth?: number;
}

export type DemoAction =
  | { kind: 'click'; target: Target }
  | { kind: 'type'; target: Target; text: string }
  | { kind: 'pause'; ms: number };

export type CleanupAction =
  | { kind: 'click'; target: Target }
  | { kind: 'clear'; target: Target }
  | { kind: 'escape'; target: Target };

export interface Demo {
  script: DemoAction[];
  cleanup?: CleanupAction[];
}

export interface Step {
  route: string;
  anchor?: string;
  title: string;
  body: string;
  demo?: Demo;
  finale?: boolean;
}

const at = (selector: string | string[], nth?: number): Target =>
  nth === undefined ? { selector } : { selector, nth };
const hook = (name: string) => at(`[data-demo="${name}"]`);
const named = (name: string, element = '*') => at(`${element}[aria-label="${name}"]`);
const click = (target: Target) => ({ kind: 'click' as const, target });
const pause = (ms: number) => ({ kind: 'pause' as const, ms });
const type = (target: Target, text: string) => ({ kind: 'type' as const, target, text });
const clear = (target: Target) => ({ kind: 'clear' as const, target });
const escape = (target: Target) => ({ kind: 'escape' as const, target });

/** A dialog the page opened (the tour's own overlay is marked and left out). */
export const OPEN_DIALOG = '[role="dialog"]:not([data-tour-overlay])';
const ADD_ACCOUNT_MENU = '[data-tour="add-account"] button[aria-haspopup="menu"]';

export const STEPS: readonly Step[] = [
  {
    route: '/',
    title: 'Welcome to Fenmor',
    body: 'Fenmor keeps your accounts, spending, and budgets in one place. This short tour shows you around — it takes under a minute.',
  },
  {
    route: '/',
    anchor: 'net-worth',
    title: 'Your net worth',
    body: 'The dashboard opens with your net worth: assets minus debts across every connected and manual account. Switch the range to see more history.',
    demo: { script: [click(hook('range-1y')), pause(1500)], cleanup: [click(hook('range-1m'))] },
  },
  {
    route: '/',
    anchor: 'activity',
    title: 'Recent activity',
    body: 'Your latest transactions land here. Use the search box to filter them without leaving the dashboard.',
    demo: {
      script: [type(named('Search recent activity', 'input'), 'coffee'), pause(1800)],
      cleanup: [clear(named('Search recent activity', 'input'))],
    },
  },
  {
    route: '/',
    anchor: 'insights',
    title: 'Monthly insights',
    body: 'This panel tracks upcoming commitments, your spending pace for the month, and a summary of your accounts.',
  },
  {
    route: '/accounts',
    anchor: 'accounts',
    title: 'Connect your bank',
    body: 'Add accounts here — link a bank securely through Plaid, or track cash and other assets with a manual account.',
    demo: {
      script: [
        click(at(ADD_ACCOUNT_MENU)),
        pause(600),
        click(at('[role="menu"] [role="menuitem"]', 1)),
        pause(700),
        click(at(`${OPEN_DIALOG} button[aria-pressed="false"]`)),
        pause(500),
        click(hook('manual-next')),
        pause(400),
        type(at(`${OPEN_DIALOG} input`), 'Cash wallet'),
        pause(1500),
      ],
      // The wizard listens for Escape inside itself: the key goes to it while it is open, else
      // to the menu button (closing the menu).
      cleanup: [escape(at([OPEN_DIALOG, ADD_ACCOUNT_MENU]))],
    },
  },
  {
    route: '/transactions',
    anchor: 'transactions',
    title: 'Transactions',
    body: 'Every transaction lives here. Search by merchant, category, account, or note, and recategorize anything.',
    demo: {
      script: [type(named('Search transactions', 'input'), 'coffee'), pause(1800)],
      cleanup: [clear(named('Search transactions', 'input'))],
    },
  },
  {
    route: '/budgets',
    anchor: 'budgets',
    title: 'Budgets',
    body: 'Set monthly limits per category and watch how you track against them. Step back to compare with earlier months.',
    demo: {
      script: [click(named('Previous month', 'button')), pause(1800)],
      cleanup: [click(hook('current-month'))],
    },
  },
  {
    route: '/savings',
    anchor: 'savings',
    title: 'Savings goals',
    body: 'Create goals for the things you save toward and follow your progress month over month.',
    demo: {
      script: [click(hook('add-goal')), pause(1800)],
      // As above: the goal dialog takes the Escape while it is open.
      cleanup: [escape(at([OPEN_DIALOG, '[data-demo="add-goal"]']))],
    },
  },
  {
    route: '/debts',
    anchor: 'debts',
    title: 'Debts',
    body: 'Track what you owe and build a payoff plan. Compare strategies to see which clears your debt sooner.',
    demo: {
      script: [
        click(hook('strategy-SNOWBALL')),
        pause(1800),
        click(hook('strategy-AVALANCHE')),
        pause(600),
      ],
      cleanup: [click(hook('strategy-AVALANCHE'))],
    },
  },
  {
    route: '/rules',
    anchor: 'rules',
    title: 'Categories & rules',
    body: 'Organize spending with your own categories, and create rules so future transactions sort themselves.',
    demo: { script: [click(at('[aria-label="Categories"] button')), pause(1800)] },
  },
  {
    route: '/recurring',
    anchor: 'recurring',
    title: 'Recurring',
    body: 'Fenmor detects subscriptions and bills that repeat, so you can see what’s due before it hits.',
    demo: {
      script: [type(named('Search recurring streams', 'input'), 'net'), pause(1600)],
      cleanup: [clear(named('Search recurring streams', 'input'))],
    },
  },
  {
    route: '/reports',
    anchor: 'reports',
    title: 'Reports',
    body: 'Every month becomes a full report: cash flow, category trends, and account changes, ready to export as a PDF.',
    demo: {
      script: [
        click(at('[aria-label="Report months"] button', 1)),
        pause(1800),
        click(at('[aria-label="Report months"] button', 0)),
        pause(600),
      ],
      cleanup: [click(at('[aria-label="Report months"] button', 0))],
    },
  },
  {
    route: '/reports',
    anchor: 'report-insights',
    title: 'Monthly insights',
    body: 'Below each report, Fenmor calls out what changed: category shifts, unusual transactions, and subscription changes.',
  },
  {
    route: '/',
    title: "You're all set",
    body: 'That’s the tour. The best first step is connecting an account — your dashboard fills in from there.',
    finale: true,
  },
];

/** What a button or key does to the tour at step `index`. */
export type Move = { to: number } | { end: 'finish' | 'skip' };

/** "Next": the following step, or the end (finished) after the last. */
export function next(index: number, count = STEPS.length): Move {
  return index + 1 < count ? { to: index + 1 } : { end: 'finish' };
}

/** "Back": the previous step, never before the first. */
export function back(index: number): Move {
  return { to: Math.max(0, index - 1) };
}

/**
 * What a key pressed while the tour shows does: Escape skips, unless the demonstration sent it.
 * Null for any other key.
 */
export function keyMove(event: Pick<KeyboardEvent, 'key'>, fromDemo: boolean): Move | null {
  return event.key === 'Escape' && !fromDemo ? { end: 'skip' } : null;
}

/** The share of the tour done while step `index` shows, 0 to 1. */
export const progress = (index: number, count = STEPS.length) => (index + 1) / count;
