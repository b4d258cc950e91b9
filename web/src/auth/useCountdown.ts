import { useCallback, useEffect, useRef, useState } from 'react';

/** Seconds a resend button waits after each use. */
export const RESEND_WAIT_SECONDS = 30;

/**
 * A countdown in whole seconds: `start` sets it to `from`, and it drops by one every 1000 ms
 * until 0.
 */
export function useCountdown(from = RESEND_WAIT_SECONDS): {
  seconds: number;
  start: () => void;
} {
  const [seconds, setSeconds] = useState(0);
  const ticker = useRef<ReturnType<typeof setInterval> | null>(null);

  const stop = useCallback(() => {
    if (ticker.current !== null) clearInterval(ticker.current);
    ticker.current = null;
  }, []);

  useEffect(() => {
    if (seconds === 0) stop();
  }, [seconds, stop]);
  useEffect(() => stop, [stop]);

  const start = useCallback(() => {
    stop();
    setSeconds(from);
    ticker.current = setInterval(() => {
      setSeconds((left) => Math.max(left - 1, 0));
    }, 1000);
  }, [from, stop]);

  return { seconds, start };
}
