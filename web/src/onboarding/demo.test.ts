import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { findTarget, MOVE_MS, playDemo, PRESS_MS, sentByDemo, type DemoHost } from './demo';
import type { Demo } from './steps';

function page() {
  document.body.innerHTML = `
    <button data-demo="open">Open</button>
    <input aria-label="Search" />
    <div role="dialog"><button>First</button><button>Second</button></div>`;
  const open = document.querySelector<HTMLButtonElement>('[data-demo="open"]');
  const input = document.querySelector<HTMLInputElement>('input');
  if (!open || !input) throw new Error('no page');
  return { open, input };
}

function host(log: string[]): DemoHost {
  return {
    find: (target) => findTarget(target),
    pointer: (at, pressed) => {
      log.push(
        at
          ? `pointer ${at.textContent || at.tagName}${pressed ? ' pressed' : ''}`
          : 'pointer hidden',
      );
    },
    wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  };
}

describe('playDemo', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
    document.body.innerHTML = '';
  });

  it('moves the pointer, clicks after the press, types one character at a time, then cleans up once', async () => {
    const { open, input } = page();
    const log: string[] = [];
    const clicks = vi.fn();
    open.addEventListener('click', clicks);
    const typed: string[] = [];
    input.addEventListener('input', () => typed.push(input.value));
    const demo: Demo = {
      script: [
        { kind: 'click', target: { selector: '[data-demo="open"]' } },
        { kind: 'click', target: { selector: '[data-demo="missing"]' } },
        { kind: 'type', target: { selector: 'input[aria-label="Search"]' }, text: 'net' },
        { kind: 'pause', ms: 1000 },
      ],
      cleanup: [{ kind: 'clear', target: { selector: 'input' } }],
    };
    const run = playDemo(demo, host(log));
    await vi.advanceTimersByTimeAsync(MOVE_MS + PRESS_MS - 1);
    expect(clicks).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(clicks).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(PRESS_MS + MOVE_MS + 90 * 2);
    expect(typed).toEqual(['n', 'ne', 'net']);
    expect(document.activeElement).toBe(input);
    await vi.advanceTimersByTimeAsync(1000);
    await run.done;
    expect(input.value).toBe('');
    expect(log).toEqual([
      'pointer Open',
      'pointer Open pressed',
      'pointer Open',
      'pointer INPUT',
      'pointer hidden',
    ]);
    run.stop();
    expect(log.filter((line) => line === 'pointer hidden')).toHaveLength(1);
  });

  it('stopped mid-script cleans up at once and does nothing more; its Escape is marked as its own', async () => {
    const { open } = page();
    const clicks = vi.fn();
    open.addEventListener('click', clicks);
    const escapes: boolean[] = [];
    document.addEventListener('keydown', (event) => escapes.push(sentByDemo(event)));
    const run = playDemo(
      {
        script: [
          { kind: 'pause', ms: 1800 },
          { kind: 'click', target: { selector: '[data-demo="open"]' } },
        ],
        cleanup: [{ kind: 'escape', target: { selector: '[role="dialog"]' } }],
      },
      host([]),
    );
    await vi.advanceTimersByTimeAsync(500);
    run.stop();
    expect(escapes).toEqual([true]);
    await vi.advanceTimersByTimeAsync(5000);
    await run.done;
    expect(clicks).not.toHaveBeenCalled();
    expect(escapes).toEqual([true]);
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(escapes).toEqual([true, false]);
  });

  it('finds the nth match, and the first selector of a list that matches', () => {
    page();
    expect(findTarget({ selector: '[role="dialog"] button', nth: 1 })?.textContent).toBe('Second');
    expect(
      findTarget({ selector: ['[data-demo="missing"]', '[role="dialog"] button'] })?.textContent,
    ).toBe('First');
    expect(findTarget({ selector: '[data-demo="missing"]' })).toBeNull();
  });
});
