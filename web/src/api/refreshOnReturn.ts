// Keeps a screen's data fresh while it is shown: on regaining focus, on becoming visible again,
// and every minute while visible, but never twice within a second.

const REPEAT_MS = 60_000;
const MIN_GAP_MS = 1_000;

/**
 * Runs `refresh` when the window gains focus, when the page becomes visible, and every 60 seconds
 * while it is visible; not when called. Returns the function that stops all of it (call it when
 * the screen goes away, e.g. as an effect's cleanup). A rejected refresh is the screen's own to
 * show; it is not reported again here.
 */
export function refreshOnReturn(refresh: () => unknown): () => void {
  let lastRun: number | null = null;
  let repeat: ReturnType<typeof setInterval> | null = null;

  const run = () => {
    const now = Date.now();
    if (lastRun !== null && now - lastRun < MIN_GAP_MS) return;
    lastRun = now;
    const result = refresh();
    if (result instanceof Promise) result.catch(() => undefined);
  };
  const stopRepeat = () => {
    if (repeat !== null) clearInterval(repeat);
    repeat = null;
  };
  const startRepeat = () => {
    stopRepeat();
    repeat = setInterval(run, REPEAT_MS);
  };
  const onVisibilityChange = () => {
    if (document.visibilityState === 'visible') {
      run();
      startRepeat();
    } else {
      stopRepeat();
    }
  };

  if (document.visibilityState === 'visible') startRepeat();
  document.addEventListener('visibilitychange', onVisibilityChange);
  window.addEventListener('focus', run);
  return () => {
    stopRepeat();
    document.removeEventListener('visibilitychange', onVisibilityChange);
    window.removeEventListener('focus', run);
  };
}
