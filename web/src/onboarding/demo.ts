// The demonstration of a step: a visible pointer that moves to controls, clicks and types, then
// the cleanup that puts the screen back.

import type { CleanupAction, Demo, Target } from './steps';

/** How long the pointer takes to move, shows pressed, and waits between typed characters (ms). */
export const MOVE_MS = 600;
export const PRESS_MS = 160;
export const TYPE_MS = 90;

/** What the runner needs from the page: found elements, the pointer and the clock. */
export interface DemoHost {
  find: (target: Target) => HTMLElement | null;
  /** Shows the pointer (null: hides it) at the centre of an element, pressed or not. */
  pointer: (at: HTMLElement | null, pressed: boolean) => void;
  wait: (ms: number) => Promise<void>;
  /** Called after each click and typing, once the page has taken it. */
  acted?: () => void;
}

/** Key events the demonstration sends: the tour does not take them for the user's own. */
const demoEvents = new WeakSet<Event>();

export const sentByDemo = (event: Event) => demoEvents.has(event);

/** The first element of the page matching `target`. */
export function findTarget(target: Target, root: ParentNode = document): HTMLElement | null {
  const selectors = Array.isArray(target.selector) ? target.selector : [target.selector];
  for (const selector of selectors) {
    const found = root.querySelectorAll<HTMLElement>(selector)[target.nth ?? 0];
    if (found) return found;
  }
  return null;
}

/** Sets an input's value as typing would, so the page's own handlers see the change. */
function setValue(input: HTMLElement, value: string) {
  const proto =
    input instanceof HTMLTextAreaElement
      ? HTMLTextAreaElement.prototype
      : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, 'value')?.set?.call(input, value);
  input.dispatchEvent(
    new InputEvent('input', { bubbles: true, inputType: 'insertText', data: value }),
  );
}

function runCleanup(action: CleanupAction, element: HTMLElement) {
  switch (action.kind) {
    case 'clear':
      setValue(element, '');
      break;
    case 'click':
      element.click();
      break;
    case 'escape': {
      const event = new KeyboardEvent('keydown', {
        key: 'Escape',
        bubbles: true,
        cancelable: true,
      });
      demoEvents.add(event);
      element.dispatchEvent(event);
      break;
    }
  }
}

/** A demonstration under way; `stop` ends it (with its cleanup, once) at its next wait. */
export interface DemoRun {
  stop: () => void;
  /** Settles when the script has ended or stopped and the cleanup has run. */
  done: Promise<void>;
}

export function playDemo(demo: Demo, host: DemoHost): DemoRun {
  let stopped = false;
  let cleaned = false;
  const cleanup = () => {
    if (cleaned) return;
    cleaned = true;
    for (const action of demo.cleanup ?? []) {
      const element = host.find(action.target);
      if (element) runCleanup(action, element);
    }
    host.pointer(null, false);
  };
  const wait = async (ms: number) => {
    if (!stopped) await host.wait(ms);
    return !stopped;
  };

  const script = async () => {
    for (const action of demo.script) {
      if (stopped) break;
      if (action.kind === 'pause') {
        if (!(await wait(action.ms))) break;
        continue;
      }
      const element = host.find(action.target);
      if (!element) continue;
      host.pointer(element, false);
      if (!(await wait(MOVE_MS))) break;
      if (action.kind === 'click') {
        host.pointer(element, true);
        if (!(await wait(PRESS_MS))) break;
        host.pointer(element, false);
        element.click();
        if (!(await wait(PRESS_MS))) break;
      } else {
        element.focus();
        let typed = true;
        for (let n = 1; n <= action.text.length; n++) {
          setValue(element, action.text.slice(0, n));
          if (n < action.text.length && !(await wait(TYPE_MS))) {
            typed = false;
            break;
          }
        }
        if (!typed) break;
      }
      host.acted?.();
    }
    cleanup();
  };

  const done = script();
  return {
    stop: () => {
      stopped = true;
      cleanup();
    },
    done,
  };
}
