import { useEffect, useId, useRef, type ReactNode, type RefObject } from 'react';
import './modal.css';

export interface ModalProps {
  title: ReactNode;
  /** A line under the title ("Step 1 of 3"). */
  subtitle?: ReactNode;
  children: ReactNode;
  /** Escape, a click on the backdrop, or a close button of the content. */
  onClose: () => void;
  /** Takes the focus on opening; else the dialog itself. */
  initialFocus?: RefObject<HTMLElement | null>;
  className?: string;
  /** Extra controls at the right of the title row. */
  actions?: ReactNode;
}

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), ' +
  'textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/**
 * A modal dialog over a dimmed backdrop, shown while mounted. The focus stays inside while it is
 * open (a dialog opened from it keeps its own) and goes back where it was when it closes.
 */
export function Modal({
  title,
  subtitle,
  children,
  onClose,
  initialFocus,
  className,
  actions,
}: ModalProps) {
  const id = useId();
  const dialogRef = useRef<HTMLDivElement>(null);
  const pressedOnBackdrop = useRef(false);
  const close = useRef(onClose);
  useEffect(() => {
    close.current = onClose;
  }, [onClose]);

  useEffect(() => {
    const previous = document.activeElement;
    (initialFocus?.current ?? dialogRef.current)?.focus();
    const keepInside = (event: FocusEvent) => {
      const dialog = dialogRef.current;
      const target = event.target;
      if (target instanceof Element && target.closest('[aria-modal="true"]') !== dialog) return;
      if (dialog && target instanceof Node && !dialog.contains(target)) dialog.focus();
    };
    document.addEventListener('focusin', keepInside);
    return () => {
      document.removeEventListener('focusin', keepInside);
      if (previous instanceof HTMLElement && previous.isConnected) previous.focus();
    };
    // Focus moves in once, on opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return (
    <div
      className="dialog-backdrop"
      onMouseDown={(event) => {
        pressedOnBackdrop.current = event.target === event.currentTarget;
      }}
      onClick={(event) => {
        if (pressedOnBackdrop.current && event.target === event.currentTarget) close.current();
        pressedOnBackdrop.current = false;
      }}
    >
      <div
        ref={dialogRef}
        className={className ? `dialog modal ${className}` : 'dialog modal'}
        role="dialog"
        aria-modal="true"
        tabIndex={-1}
        aria-labelledby={`${id}-title`}
        onKeyDown={(event) => {
          if (event.defaultPrevented) return;
          if (event.key === 'Escape') {
            event.preventDefault();
            close.current();
          } else if (event.key === 'Tab' && dialogRef.current) {
            const focusable = [
              ...dialogRef.current.querySelectorAll<HTMLElement>(FOCUSABLE),
            ].filter(
              (el) =>
                !el.closest('[inert]') && el.closest('[aria-modal="true"]') === dialogRef.current,
            );
            const first = focusable[0];
            const last = focusable[focusable.length - 1];
            if (!first || !last) return;
            const active = document.activeElement;
            if (event.shiftKey && (active === first || active === dialogRef.current)) {
              event.preventDefault();
              last.focus();
            } else if (!event.shiftKey && active === last) {
              event.preventDefault();
              first.focus();
            }
          }
        }}
      >
        <div className="modal-head">
          <div className="modal-titles">
            <h2 className="dialog-title" id={`${id}-title`}>
              {title}
            </h2>
            {subtitle && <p className="modal-subtitle muted">{subtitle}</p>}
          </div>
          {actions && <div className="modal-actions">{actions}</div>}
        </div>
        {children}
      </div>
    </div>
  );
}
