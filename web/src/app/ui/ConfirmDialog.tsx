import { useEffect, useId, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { Button } from './Button';

export interface ConfirmDialogProps {
  title: ReactNode;
  body: ReactNode;
  confirmLabel: ReactNode;
  /** When given, the user must type this text before the confirm button is enabled. */
  confirmText?: string;
  busy?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), ' +
  'textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/**
 * A modal question over a dimmed backdrop. It is shown while mounted and never closes itself:
 * the caller unmounts it after `onConfirm` or `onCancel`. The focus starts on "Cancel", stays
 * inside while it is open and goes back where it was when it closes.
 *
 * It renders where it is mounted (no portal), so a dialog opened inside a read-only area is
 * covered by that area's rules.
 */
export function ConfirmDialog({
  title,
  body,
  confirmLabel,
  confirmText,
  busy = false,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  const id = useId();
  const dialogRef = useRef<HTMLDivElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  const pressedOnBackdrop = useRef(false);
  const [typed, setTyped] = useState('');

  useEffect(() => {
    const previous = document.activeElement;
    cancelRef.current?.focus();
    // Focus that lands outside (a click on the page behind, a script) comes back in.
    const keepInside = (event: FocusEvent) => {
      const dialog = dialogRef.current;
      const target = event.target;
      // Another modal (a dialog opened from this one) keeps its own focus.
      if (target instanceof Element && target.closest('[aria-modal="true"]')) return;
      if (dialog && target instanceof Node && !dialog.contains(target)) {
        (cancelRef.current ?? dialog).focus();
      }
    };
    document.addEventListener('focusin', keepInside);
    return () => {
      document.removeEventListener('focusin', keepInside);
      if (previous instanceof HTMLElement && previous.isConnected) previous.focus();
    };
  }, []);

  const matches = confirmText === undefined || typed.trim() === confirmText;

  return (
    <div
      className="dialog-backdrop"
      onMouseDown={(event) => {
        pressedOnBackdrop.current = event.target === event.currentTarget;
      }}
      onClick={(event) => {
        if (pressedOnBackdrop.current && event.target === event.currentTarget) onCancel();
        pressedOnBackdrop.current = false;
      }}
    >
      <div
        ref={dialogRef}
        className="dialog"
        role="dialog"
        aria-modal="true"
        tabIndex={-1}
        aria-labelledby={`${id}-title`}
        aria-describedby={`${id}-body`}
        onKeyDown={(event) => {
          if (event.defaultPrevented) return;
          if (event.key === 'Escape') {
            event.preventDefault();
            onCancel();
          } else if (event.key === 'Tab' && dialogRef.current) {
            trapTab(event, dialogRef.current);
          }
        }}
      >
        <h2 className="dialog-title" id={`${id}-title`}>
          {title}
        </h2>
        <div className="dialog-body" id={`${id}-body`}>
          {body}
        </div>
        {confirmText !== undefined && (
          <div className="dialog-confirm">
            {/* Normal case: the text must be typed exactly as shown. */}
            <label className="dialog-confirm-label" htmlFor={`${id}-confirm`}>
              Type <strong>{confirmText}</strong> to confirm
            </label>
            <input
              id={`${id}-confirm`}
              className="input"
              type="text"
              autoComplete="off"
              spellCheck={false}
              value={typed}
              onChange={(event) => {
                setTyped(event.target.value);
              }}
            />
          </div>
        )}
        <div className="dialog-actions">
          <Button ref={cancelRef} kind="secondary" onClick={onCancel}>
            Cancel
          </Button>
          <Button kind="danger" disabled={busy || !matches} onClick={onConfirm}>
            {confirmLabel}
          </Button>
        </div>
      </div>
    </div>
  );
}

function focusableIn(dialog: HTMLElement): HTMLElement[] {
  return [...dialog.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (el) => !el.closest('[inert]'),
  );
}

/** Keeps Tab and Shift+Tab cycling through the dialog's own controls. */
function trapTab(event: KeyboardEvent, dialog: HTMLElement) {
  const focusable = focusableIn(dialog);
  const first = focusable[0];
  const last = focusable[focusable.length - 1];
  if (!first || !last) {
    event.preventDefault();
    return;
  }
  const active = document.activeElement;
  if (event.shiftKey && (active === first || !dialog.contains(active))) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (active === last || !dialog.contains(active))) {
    event.preventDefault();
    first.focus();
  }
}
