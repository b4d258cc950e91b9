import { useEffect, useState } from 'react';

/** How long the version must rest before its audience is asked for. */
export const AUDIENCE_DELAY_MS = 400;

export interface AudienceState<A> {
  audience: A | null;
  loading: boolean;
}

/**
 * The audience of the trimmed `version`, asked for `AUDIENCE_DELAY_MS` after it last changed. A
 * newer change cancels the pending request and the answer to an older one is ignored; a failure
 * leaves no audience.
 */
export function useAudience<A>(
  version: string,
  load: (version: string, signal: AbortSignal) => Promise<A>,
): AudienceState<A> {
  const trimmed = version.trim();
  const [state, setState] = useState<AudienceState<A> & { for: string | null }>({
    audience: null,
    loading: true,
    for: null,
  });
  useEffect(() => {
    const controller = new AbortController();
    let current = true;
    setState({ audience: null, loading: true, for: trimmed });
    const timer = setTimeout(() => {
      load(trimmed, controller.signal).then(
        (audience) => {
          if (current) setState({ audience, loading: false, for: trimmed });
        },
        () => {
          if (current) setState({ audience: null, loading: false, for: trimmed });
        },
      );
    }, AUDIENCE_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
      controller.abort();
    };
    // `load` is the page's call; only the version decides when to ask again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [trimmed]);
  return { audience: state.audience, loading: state.loading };
}
