import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAudience } from './useAudience';

interface Pending {
  version: string;
  resolve: (n: number) => void;
  signal: AbortSignal;
}

describe('the release audience', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('asks once, 400 ms after the last change, and ignores an older answer', async () => {
    const calls: Pending[] = [];
    const load = (version: string, signal: AbortSignal) =>
      new Promise<number>((resolve) => {
        calls.push({ version, resolve, signal });
      });
    const { result, rerender } = renderHook(({ version }) => useAudience(version, load), {
      initialProps: { version: '1' },
    });
    for (const version of ['1.', '1.2', ' 1.2.3 ']) {
      act(() => {
        vi.advanceTimersByTime(300);
      });
      rerender({ version });
    }
    act(() => {
      vi.advanceTimersByTime(399);
    });
    expect(calls).toHaveLength(0);
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(calls.map((c) => c.version)).toEqual(['1.2.3']);
    expect(result.current).toEqual({ audience: null, loading: true });

    // A change while the answer is on its way: the old answer never shows.
    rerender({ version: '2' });
    expect(calls[0]?.signal.aborted).toBe(true);
    await act(async () => {
      calls[0]?.resolve(5);
      await Promise.resolve();
    });
    expect(result.current).toEqual({ audience: null, loading: true });
    act(() => {
      vi.advanceTimersByTime(400);
    });
    await act(async () => {
      calls[1]?.resolve(7);
      await Promise.resolve();
    });
    expect(calls.map((c) => c.version)).toEqual(['1.2.3', '2']);
    expect(result.current).toEqual({ audience: 7, loading: false });
  });

  it('leaves no audience after a failure', async () => {
    const load = () => Promise.reject(new Error('down'));
    const { result } = renderHook(() => useAudience('1', load));
    await act(async () => {
      vi.advanceTimersByTime(400);
      await Promise.resolve();
    });
    expect(result.current).toEqual({ audience: null, loading: false });
  });
});
