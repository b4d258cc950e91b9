// How console pages load their data and keep their state in the address.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useSearchParams } from 'react-router';
import { apiRequest, errorMessage, withCursor } from '../api';

export interface Loaded<T> {
  data: T | null;
  error: string | null;
  loading: boolean;
  reload: () => void;
}

/**
 * The answer at `path`, asked for on opening and whenever `path` changes (nothing while it is
 * null). Earlier data stays while loading; only the answer for the current address is applied.
 */
export function useLoad<T>(path: string | null): Loaded<T> {
  const [round, setRound] = useState(0);
  const key = path === null ? null : `${String(round)} ${path}`;
  const [state, setState] = useState<{ key: string | null; data: T | null; error: string | null }>({
    key: null,
    data: null,
    error: null,
  });
  useEffect(() => {
    if (path === null || key === null) return;
    let current = true;
    apiRequest<T>(path).then(
      (data) => {
        if (current) setState({ key, data, error: null });
      },
      (failure: unknown) => {
        if (current) setState((s) => ({ key, data: s.data, error: errorMessage(failure) }));
      },
    );
    return () => {
      current = false;
    };
  }, [path, key]);
  const reload = useCallback(() => {
    setRound((n) => n + 1);
  }, []);
  return { data: state.data, error: state.error, loading: key !== null && state.key !== key, reload };
}

export interface Paged<R> {
  rows: R[];
  next: string | null;
}

export interface ListState<R, A extends Paged<R>> extends Loaded<A> {
  /** The first page's rows and those "Load more" appended since it last loaded. */
  rows: R[];
  hasMore: boolean;
  loadingMore: boolean;
  loadMore: () => void;
}

/** A list at `path` with "Load more": appended rows are dropped whenever the first page reloads. */
export function useList<R, A extends Paged<R>>(path: string): ListState<R, A> {
  const first = useLoad<A>(path);
  const [more, setMore] = useState<{ after: A | null; rows: R[]; next: string | null }>({
    after: null,
    rows: [],
    next: null,
  });
  const [loadingMore, setLoadingMore] = useState(false);
  const [moreError, setMoreError] = useState<string | null>(null);
  const appended = more.after !== null && more.after === first.data ? more : null;
  const next = appended ? appended.next : (first.data?.next ?? null);
  const rows = useMemo(
    () => [...(first.data?.rows ?? []), ...(appended?.rows ?? [])],
    [first.data, appended],
  );
  const loadMore = () => {
    const page = first.data;
    if (!next || !page || loadingMore) return;
    setLoadingMore(true);
    setMoreError(null);
    apiRequest<A>(withCursor(path, next))
      .then(
        (answer) => {
          setMore({ after: page, rows: [...(appended?.rows ?? []), ...answer.rows], next: answer.next });
        },
        (failure: unknown) => {
          setMoreError(errorMessage(failure));
        },
      )
      .finally(() => {
        setLoadingMore(false);
      });
  };
  return {
    ...first,
    error: first.error ?? moreError,
    rows,
    hasMore: next !== null,
    loadingMore,
    loadMore,
  };
}

export type Params = Record<string, string | null | undefined>;

/**
 * The page's query as state: `get` reads a parameter (empty when absent); `set` writes some,
 * replacing the current history entry, and removes those left empty.
 */
export function useAddressState(): {
  get: (name: string) => string;
  set: (changes: Params) => void;
} {
  const [params, setParams] = useSearchParams();
  const get = useCallback((name: string) => params.get(name) ?? '', [params]);
  const set = useCallback(
    (changes: Params) => {
      setParams(
        (previous) => {
          const next = new URLSearchParams(previous);
          for (const [name, value] of Object.entries(changes)) {
            if (value === null || value === undefined || value === '') next.delete(name);
            else next.set(name, value);
          }
          return next;
        },
        { replace: true },
      );
    },
    [setParams],
  );
  return { get, set };
}

/** How long a search field waits after the last keystroke before writing the address. */
export const SEARCH_DELAY_MS = 250;

/**
 * A search field's text: it changes at once; the address parameter `name` follows
 * `SEARCH_DELAY_MS` after the last keystroke.
 */
export function useSearchText(
  value: string,
  write: (text: string) => void,
): [string, (text: string) => void] {
  const [text, setText] = useState(value);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const writeRef = useRef(write);
  useEffect(() => {
    writeRef.current = write;
  });
  // The address changed elsewhere (back, a link): the field follows it.
  const [seen, setSeen] = useState(value);
  if (seen !== value) {
    setSeen(value);
    if (timer.current === null) setText(value);
  }
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  const change = (next: string) => {
    setText(next);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = null;
      writeRef.current(next);
    }, SEARCH_DELAY_MS);
  };
  return [text, change];
}
