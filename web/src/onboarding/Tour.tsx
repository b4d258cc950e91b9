import { createPortal } from 'react-dom';
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { Button } from '../app/ui/Button';
import { findTarget, playDemo, sentByDemo, type DemoHost } from './demo';
import { installSampleFetch } from './sampleFetch';
import { back, keyMove, next, OPEN_DIALOG, progress, STEPS, type Move } from './steps';
import './tour.css';

/** How often the highlighted element is looked for, and how many empty looks settle a step. */
const LOOK_MS = 200;
const EMPTY_LOOKS = 8;
/** The pause between a step settling and its demonstration. */
const DEMO_DELAY_MS = 500;
/** The highlight's margin around the element (px). */
const MARGIN = 6;

interface Rect {
  /** The step whose target this is: a look that ends after its step has moved on is not shown. */
  step: number;
  top: number;
  left: number;
  width: number;
  height: number;
}

const sameRect = (a: Rect | null, b: Rect | null) =>
  a === b ||
  (a !== null &&
    b !== null &&
    a.step === b.step &&
    a.top === b.top &&
    a.left === b.left &&
    a.width === b.width &&
    a.height === b.height);

const FOCUSABLE = 'button:not([disabled]), [href], [tabindex]:not([tabindex="-1"])';

export interface TourProps {
  /** Sample-data mode is on (true) or off again (false): the screens below reload. */
  onSampleMode: (on: boolean) => void;
  /** The tour was finished or skipped. */
  onEnd: (how: 'finish' | 'skip') => void;
}

/**
 * The running tour: sample-data mode while it is shown, the highlight of the step's area, the
 * step panel at the bottom of the window and the demonstrations with their pointer.
 */
export default function Tour({ onSampleMode, onEnd }: TourProps) {
  const [index, setIndex] = useState(0);
  const [rect, setRect] = useState<Rect | null>(null);
  const [settled, setSettled] = useState(!STEPS[0]?.anchor);
  const [shownIndex, setShownIndex] = useState(index);
  const [pointer, setPointer] = useState<{ x: number; y: number; pressed: boolean } | null>(null);
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const titleId = useId();
  const panelRef = useRef<HTMLElement>(null);
  const lastFocus = useRef<HTMLElement | null>(null);
  const step = STEPS[index] ?? STEPS[0];
  if (!step) throw new Error('The tour has no steps.');
  // A new step starts without a highlight, settled at once when it has no anchor.
  if (shownIndex !== index) {
    setShownIndex(index);
    setRect(null);
    setSettled(!step.anchor);
  }

  // Sample data from the first paint of the tour until it goes away.
  useLayoutEffect(() => {
    const uninstall = installSampleFetch();
    onSampleMode(true);
    return () => {
      uninstall();
      onSampleMode(false);
    };
  }, [onSampleMode]);

  const move = useCallback(
    (to: Move) => {
      if ('end' in to) onEnd(to.end);
      else setIndex(to.to);
    },
    [onEnd],
  );

  // Each step shows its own route.
  useEffect(() => {
    if (pathname !== step.route) void navigate(step.route);
    // Only a new step moves; the user's own navigation is left alone.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [index]);

  // The focus goes to the panel's main button on every step.
  useEffect(() => {
    const buttons = panelRef.current?.querySelectorAll<HTMLElement>('button');
    const main = buttons?.[buttons.length - 1];
    main?.focus();
    lastFocus.current = main ?? null;
  }, [index]);

  // The highlight: every 200 ms, an open dialog of the page or else the step's anchor.
  useEffect(() => {
    if (!step.anchor) return;
    const anchorSelector = `[data-tour="${step.anchor}"]`;
    let found = false;
    let empty = 0;
    const look = () => {
      const anchored = document.querySelector<HTMLElement>(anchorSelector);
      const shown = document.querySelector<HTMLElement>(OPEN_DIALOG) ?? anchored;
      if (!shown) {
        setRect(null);
        empty += 1;
        if (!found && empty > EMPTY_LOOKS) setSettled(true);
        return;
      }
      if (!found) {
        found = true;
        anchored?.scrollIntoView({ block: 'center', behavior: 'smooth' });
        setSettled(true);
      }
      const box = shown.getBoundingClientRect();
      const next = { step: index, top: box.top, left: box.left, width: box.width, height: box.height };
      setRect((previous) => (sameRect(previous, next) ? previous : next));
    };
    look();
    const timer = window.setInterval(look, LOOK_MS);
    return () => {
      window.clearInterval(timer);
    };
  }, [step.anchor, index]);

  // The demonstration, half a second after the step settles; stopped (and cleaned up) when the
  // step changes or the tour ends.
  useEffect(() => {
    const demo = step.demo;
    if (!settled || !demo) return;
    let run: ReturnType<typeof playDemo> | null = null;
    const timers = new Set<number>();
    const host: DemoHost = {
      find: (target) => findTarget(target),
      pointer: (at, pressed) => {
        if (!at) {
          setPointer(null);
          return;
        }
        const box = at.getBoundingClientRect();
        setPointer({ x: box.left + box.width / 2, y: box.top + box.height / 2, pressed });
      },
      wait: (ms) =>
        new Promise((resolve) => {
          const timer = window.setTimeout(() => {
            timers.delete(timer);
            resolve();
          }, ms);
          timers.add(timer);
        }),
    };
    // The keys stay the panel's: focus the demonstration moved onto the page comes back, unless
    // a menu it opened is waiting for its next click (a menu closes when the focus leaves it).
    const giveFocusBack = () => {
      const panel = panelRef.current;
      if (!panel || panel.contains(document.activeElement)) return;
      if (document.querySelector('[role="menu"]')) return;
      lastFocus.current?.focus();
    };
    host.acted = giveFocusBack;
    const start = window.setTimeout(() => {
      setPointer(
        (current) =>
          current ?? { x: window.innerWidth / 2, y: window.innerHeight / 2, pressed: false },
      );
      run = playDemo(demo, host);
      void run.done.then(giveFocusBack);
    }, DEMO_DELAY_MS);
    return () => {
      window.clearTimeout(start);
      run?.stop();
      for (const timer of timers) window.clearTimeout(timer);
      setPointer(null);
    };
  }, [settled, step.demo, index]);

  // Escape skips the tour, unless the demonstration sent it.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const to = keyMove(event, sentByDemo(event));
      if (!to) return;
      event.preventDefault();
      move(to);
    };
    document.addEventListener('keydown', onKey, true);
    return () => {
      document.removeEventListener('keydown', onKey, true);
    };
  }, [move]);

  const keepFocus = (event: React.KeyboardEvent) => {
    if (event.key !== 'Tab' || !panelRef.current) return;
    const focusable = [...panelRef.current.querySelectorAll<HTMLElement>(FOCUSABLE)];
    const first = focusable[0];
    const last = focusable[focusable.length - 1];
    if (!first || !last) return;
    const active = document.activeElement;
    if (event.shiftKey && (active === first || !panelRef.current.contains(active))) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (active === last || !panelRef.current.contains(active))) {
      event.preventDefault();
      first.focus();
    }
  };

  const count = STEPS.length;
  return createPortal(
    <div
      className="tour"
      data-tour-overlay=""
      data-step={index + 1}
      data-settled={settled ? '' : undefined}
      role="dialog"
      aria-modal="true"
      aria-labelledby={titleId}
      onKeyDown={keepFocus}
    >
      {rect?.step === index ? (
        <div
          className="tour-frame"
          data-testid="tour-frame"
          style={{
            top: rect.top - MARGIN,
            left: rect.left - MARGIN,
            width: rect.width + 2 * MARGIN,
            height: rect.height + 2 * MARGIN,
          }}
        />
      ) : (
        <div className="tour-dim" />
      )}
      {pointer && (
        <div
          className="tour-pointer"
          data-testid="tour-pointer"
          data-pressed={pointer.pressed ? '' : undefined}
          aria-hidden="true"
          style={{ transform: `translate(${String(pointer.x - 8)}px, ${String(pointer.y - 8)}px)` }}
        />
      )}
      <section
        ref={panelRef}
        className="tour-panel"
        onFocus={(event) => {
          lastFocus.current = event.target;
        }}
      >
        <div
          className="tour-progress"
          role="progressbar"
          aria-label="Tour progress"
          aria-valuemin={0}
          aria-valuemax={count}
          aria-valuenow={index + 1}
        >
          <div
            className="tour-progress-fill"
            style={{ width: `${String(progress(index) * 100)}%` }}
          />
        </div>
        <div className="tour-head">
          <h2 className="tour-title" id={titleId}>
            {step.title}
          </h2>
          <span className="tour-count muted">
            {index + 1} of {count}
          </span>
        </div>
        <p className="tour-body">{step.body}</p>
        <div className="tour-actions">
          {step.finale ? (
            <>
              <Button
                kind="secondary"
                onClick={() => {
                  onEnd('skip');
                  void navigate('/accounts');
                }}
              >
                Connect your first account
              </Button>
              <Button
                kind="primary"
                onClick={() => {
                  move(next(index));
                }}
              >
                Done
              </Button>
            </>
          ) : (
            <>
              <Button
                kind="quiet"
                className="tour-skip"
                onClick={() => {
                  move({ end: 'skip' });
                }}
              >
                Skip tour
              </Button>
              {index > 0 && (
                <Button
                  kind="secondary"
                  onClick={() => {
                    move(back(index));
                  }}
                >
                  Back
                </Button>
              )}
              <Button
                kind="primary"
                onClick={() => {
                  move(next(index));
                }}
              >
                Next
              </Button>
            </>
          )}
        </div>
      </section>
    </div>,
    document.body,
  );
}
