import { useCallback, useMemo } from 'react';
import { errorMessage } from '../../api/errors';
import { useToast } from './Toast';

export type RunResult<T> = { ok: true; value: T } | { ok: false };

export interface RunExtras {
  /** Called with true before the work starts and with false once it is over. */
  busy?: (busy: boolean) => void;
}

/** The work of a `run`: a function returning the value or a promise of it, or the promise. */
export type Work<T> = PromiseLike<T> | (() => T | PromiseLike<T>);

export type Run = <T>(
  work: Work<T>,
  successMessage?: string,
  extras?: RunExtras,
) => Promise<RunResult<T>>;

/**
 * `run` wraps a write: it reports success with the given toast, and failure with the error toast
 * "Couldn't complete that" and the failure's message. It never throws.
 */
export function useAction(): { run: Run } {
  const toast = useToast();
  const run = useCallback<Run>(
    async <T>(work: Work<T>, successMessage?: string, { busy }: RunExtras = {}) => {
      busy?.(true);
      try {
        const value = await (typeof work === 'function' ? work() : work);
        if (successMessage) toast.success(successMessage);
        return { ok: true, value };
      } catch (failure) {
        toast.error("Couldn't complete that", { detail: errorMessage(failure) });
        return { ok: false };
      } finally {
        busy?.(false);
      }
    },
    [toast],
  );
  return useMemo(() => ({ run }), [run]);
}

/**
 * A `busy` callback that sets `key` while the work runs and null afterwards, for marking the one
 * row that is busy: `run(work, 'Saved', { busy: busyAs(setBusyId, row.id) })`.
 */
export function busyAs<K>(setter: (value: K | null) => void, key: K): (busy: boolean) => void {
  return (busy) => {
    setter(busy ? key : null);
  };
}
