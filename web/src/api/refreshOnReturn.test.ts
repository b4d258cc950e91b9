import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { refreshOnReturn } from './refreshOnReturn';

let visibility: DocumentVisibilityState = 'visible';

function setVisibility(state: DocumentVisibilityState) {
  visibility = state;
  document.dispatchEvent(new Event('visibilitychange'));
}

const focus = () => window.dispatchEvent(new Event('focus'));

beforeEach(() => {
  visibility = 'visible';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('refreshOnReturn', () => {
  it('refreshes every minute while visible, not when it starts', () => {
    const refresh = vi.fn();
    const stop = refreshOnReturn(refresh);
    expect(refresh).not.toHaveBeenCalled();

    vi.advanceTimersByTime(59_999);
    expect(refresh).toHaveBeenCalledTimes(0);
    vi.advanceTimersByTime(1);
    expect(refresh).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(120_000);
    expect(refresh).toHaveBeenCalledTimes(3);
    stop();
  });

  it('refreshes on focus, at most once a second', () => {
    const refresh = vi.fn();
    const stop = refreshOnReturn(refresh);

    focus();
    vi.advanceTimersByTime(999);
    focus();
    expect(refresh).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    focus();
    expect(refresh).toHaveBeenCalledTimes(2);

    // The minute's refresh, due 1 ms after that focus, is skipped too.
    vi.advanceTimersByTime(58_999);
    focus();
    expect(refresh).toHaveBeenCalledTimes(3);
    vi.advanceTimersByTime(1);
    expect(refresh).toHaveBeenCalledTimes(3);
    stop();
  });

  it('stops repeating while hidden, and refreshes at once on becoming visible', () => {
    const refresh = vi.fn();
    const stop = refreshOnReturn(refresh);

    vi.advanceTimersByTime(30_000);
    setVisibility('hidden');
    vi.advanceTimersByTime(300_000);
    expect(refresh).not.toHaveBeenCalled();

    setVisibility('visible');
    expect(refresh).toHaveBeenCalledTimes(1);
    // The repetition restarts from here.
    vi.advanceTimersByTime(59_999);
    expect(refresh).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    expect(refresh).toHaveBeenCalledTimes(2);
    stop();
  });

  it('does not repeat when started on a hidden page until it becomes visible', () => {
    visibility = 'hidden';
    const refresh = vi.fn();
    const stop = refreshOnReturn(refresh);

    vi.advanceTimersByTime(120_000);
    expect(refresh).not.toHaveBeenCalled();
    setVisibility('visible');
    vi.advanceTimersByTime(60_000);
    expect(refresh).toHaveBeenCalledTimes(2);
    stop();
  });

  it('does nothing more once stopped', () => {
    const refresh = vi.fn();
    refreshOnReturn(refresh)();

    focus();
    setVisibility('hidden');
    setVisibility('visible');
    vi.advanceTimersByTime(300_000);
    expect(refresh).not.toHaveBeenCalled();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('leaves a failing refresh to the screen', async () => {
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    // Not a mock function: a mock would handle the rejection itself to record it.
    let calls = 0;
    const refresh = () => {
      calls += 1;
      return Promise.reject(new Error('service unavailable'));
    };
    const stop = refreshOnReturn(refresh);

    focus();
    vi.advanceTimersByTime(60_000);
    vi.useRealTimers();
    await new Promise((resolve) => setTimeout(resolve, 10));
    process.off('unhandledRejection', unhandled);
    stop();

    expect(calls).toBe(2);
    expect(unhandled).not.toHaveBeenCalled();
  });
});
