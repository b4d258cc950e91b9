import { vi } from 'vitest';
import type { FenmorShell, ShellEventHandler, Unlisten } from '../desktop/transport';

interface Subscription {
  event: string;
  handler: ShellEventHandler;
  unlisten: ReturnType<typeof vi.fn<Unlisten>>;
  /** Completes the subscription at the shell (only when created with `holdListen`). */
  resolve: () => void;
}

/**
 * A minimal stand-in for `window.__FENMOR__` for unit tests: commands answer from a table,
 * subscriptions are recorded and can be held open to resolve later.
 */
export function installFakeShell(
  commands: Record<string, (args?: Record<string, unknown>) => Promise<unknown>> = {},
  { holdListen = false } = {},
) {
  const subscriptions: Subscription[] = [];
  let nextId = 1;

  const shell = {
    invoke: vi.fn((cmd: string, args?: Record<string, unknown>) => {
      const command = commands[cmd];
      // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
      return command ? command(args) : Promise.reject(`unknown command ${cmd}`);
    }),
    listen: vi.fn((event: string, handler: ShellEventHandler) => {
      const unlisten = vi.fn<Unlisten>(() => Promise.resolve());
      return new Promise<Unlisten>((resolve) => {
        const sub = {
          event,
          handler,
          unlisten,
          resolve: () => {
            resolve(unlisten);
          },
        };
        subscriptions.push(sub);
        if (!holdListen) sub.resolve();
      });
    }),
  } satisfies FenmorShell;

  window.__FENMOR__ = shell;

  return {
    shell,
    subscriptions,
    /** Delivers an event to every live subscription with that name. */
    emit(event: string, payload: unknown) {
      const id = nextId++;
      for (const sub of subscriptions) {
        if (sub.event === event && sub.unlisten.mock.calls.length === 0) {
          sub.handler({ event, id, payload });
        }
      }
    },
  };
}
