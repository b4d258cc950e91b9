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
  const [answer, setAnswer] = useState<{ for: string; audience: A | null } | null>(null);
  useEffect(() => {
    const controller = new AbortController();
    let current = true;
    const timer = setTimeout(() => {
      load(trimmed, controller.signal).then(
        (audience) => {
          if (current) setAnswer({ for: trimmed, audience });
        },
        () => {
          if (current) setAnswer({ for: trimmed, audience: null });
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
  const settled = answer !== null && answer.for === trimmed;
  return { audience: settled ? answer.audience : null, loading: !settled };
}
