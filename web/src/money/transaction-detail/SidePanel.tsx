import { X } from 'lucide-react';
import {
  useCallback,
  useEffect,
  useImperativeHandle,
  useRef,
  useState,
  type ReactNode,
  type Ref,
} from 'react';
import './detail.css';

export interface SidePanelHandle {
  /** Slides the panel out (at once with reduced motion), then calls `onClose`. */
  close: () => void;
  /** Takes the focus back into the panel (after the control that had it went away). */
  focus: () => void;
}

export interface SidePanelProps {
  /** The dialog's accessible name. */
  label: string;
  /** The accessible name of the dimmed backdrop, which closes the panel. */
  backdropLabel: string;
  onClose: () => void;
  children: ReactNode;
  className?: string;
  ref?: Ref<SidePanelHandle>;
}

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), ' +
  'textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** Longest wait for the slide-out before closing anyway (an animation may never run). */
const SLIDE_OUT_MS = 400;

const reducedMotion = () =>
  typeof window.matchMedia === 'function' &&
  window.matchMedia('(prefers-reduced-motion: reduce)').matches;

/**
 * A dialog that slides in from the right edge over a dimmed page. It takes the focus when it
 * opens, keeps Tab inside, and closes by its "Close" button, the backdrop or Escape, after
 * sliding out. The focus goes back where it was when it closes.
 */
export function SidePanel({
  label,
  backdropLabel,
  onClose,
  children,
  className,
  ref,
}: SidePanelProps) {
  const panelRef = useRef<HTMLDivElement>(null);
  const [closing, setClosing] = useState(false);
  const closed = useRef(false);
  const onCloseRef = useRef(onClose);
  useEffect(() => {
    onCloseRef.current = onClose;
  }, [onClose]);

  const finish = useCallback(() => {
    if (closed.current) return;
    closed.current = true;
    onCloseRef.current();
  }, []);

  const close = useCallback(() => {
    if (reducedMotion()) {
      finish();
      return;
    }
    setClosing(true);
  }, [finish]);
  useImperativeHandle(
    ref,
    () => ({
      close,
      focus: () => {
        panelRef.current?.focus();
      },
    }),
    [close],
  );

  // Escape closes it wherever the focus is (a control that had it may have gone), unless a
  // control inside used the key itself (a list, a question on top).
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      event.preventDefault();
      close();
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
    };
  }, [close]);

  useEffect(() => {
    if (!closing) return;
    const timer = setTimeout(finish, SLIDE_OUT_MS);
    return () => {
      clearTimeout(timer);
    };
  }, [closing, finish]);

  useEffect(() => {
    const previous = document.activeElement;
    panelRef.current?.focus();
    return () => {
      if (previous instanceof HTMLElement && previous.isConnected) previous.focus();
    };
  }, []);

  return (
    <div className="side-panel-layer" data-closing={closing ? '' : undefined}>
      <button
        type="button"
        className="side-panel-backdrop"
        aria-label={backdropLabel}
        tabIndex={-1}
        onClick={close}
      />
      <div
        ref={panelRef}
        className={className ? `side-panel ${className}` : 'side-panel'}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        tabIndex={-1}
        onAnimationEnd={(event) => {
          if (closing && event.target === event.currentTarget) finish();
        }}
        onKeyDown={(event) => {
          if (event.defaultPrevented) return;
          if (event.key === 'Tab' && panelRef.current) {
            const focusable = [...panelRef.current.querySelectorAll<HTMLElement>(FOCUSABLE)];
            const first = focusable[0];
            const last = focusable[focusable.length - 1];
            if (!first || !last) return;
            const active = document.activeElement;
            if (event.shiftKey && (active === first || active === panelRef.current)) {
              event.preventDefault();
              last.focus();
            } else if (!event.shiftKey && active === last) {
              event.preventDefault();
              first.focus();
            }
          }
        }}
      >
        <button
          type="button"
          className="side-panel-close icon-button"
          aria-label="Close"
          onClick={close}
        >
          <X aria-hidden="true" />
        </button>
        {children}
      </div>
    </div>
  );
}
