import { CircleAlert, CircleCheck, Info, X } from 'lucide-react';
import {
  createContext,
  use,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
import { ToastStore, type Toast, type ToastExtras } from './toastStore';

export type { Toast, ToastAction, ToastExtras, ToastTone } from './toastStore';
export { TOAST_FADE_MS, TOAST_LIFETIME_MS } from './toastStore';

export interface ToastApi {
  success: (message: string, extras?: ToastExtras) => void;
  info: (message: string, extras?: ToastExtras) => void;
  error: (message: string, extras?: ToastExtras) => void;
}

const ToastContext = createContext<ToastApi | null>(null);

/** Owns the toast list of the whole application and draws it at the bottom of the window. */
export function ToastProvider({ children }: { children?: ReactNode }) {
  const [store] = useState(() => new ToastStore());
  const toasts = useSyncExternalStore(store.subscribe, store.getSnapshot);

  useEffect(() => {
    store.start();
    return () => {
      store.stop();
    };
  }, [store]);

  const api = useMemo<ToastApi>(
    () => ({
      success: (message, extras) => {
        store.show('success', message, extras);
      },
      info: (message, extras) => {
        store.show('info', message, extras);
      },
      error: (message, extras) => {
        store.show('error', message, extras);
      },
    }),
    [store],
  );

  const item = (toast: Toast) => <ToastItem key={toast.id} toast={toast} store={store} />;
  return (
    <ToastContext value={api}>
      {children}
      <div className="toasts">
        <div role="status" aria-live="polite" className="toast-group">
          {toasts.filter((t) => t.tone !== 'error').map(item)}
        </div>
        <div role="alert" aria-live="assertive" className="toast-group">
          {toasts.filter((t) => t.tone === 'error').map(item)}
        </div>
      </div>
    </ToastContext>
  );
}

function ToastIcon({ toast }: { toast: Toast }) {
  switch (toast.tone) {
    case 'success':
      return <CircleCheck className="toast-icon" aria-hidden="true" />;
    case 'error':
      return <CircleAlert className="toast-icon" aria-hidden="true" />;
    case 'info':
      return toast.action ? <Info className="toast-icon" aria-hidden="true" /> : null;
  }
}

function ToastItem({ toast, store }: { toast: Toast; store: ToastStore }) {
  const { id, tone, message, detail, action, count, leaving } = toast;
  // A toast with an action waits while the pointer is over it or the focus is inside it.
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  const held = action !== undefined && (hovered || focused);
  useEffect(() => {
    store.hold(id, held);
  }, [store, id, held]);
  return (
    <div
      className="toast"
      data-tone={tone}
      data-leaving={leaving ? '' : undefined}
      onMouseEnter={() => {
        setHovered(true);
      }}
      onMouseLeave={() => {
        setHovered(false);
      }}
      onFocus={() => {
        setFocused(true);
      }}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget)) setFocused(false);
      }}
    >
      <ToastIcon toast={toast} />
      <div className="toast-body">
        <p className="toast-message">
          {message}
          {count > 1 && (
            <>
              {' '}
              <span className="toast-count">×{count}</span>
            </>
          )}
        </p>
        {detail ? <p className="toast-detail">{detail}</p> : null}
      </div>
      {action && (
        <button
          type="button"
          className="toast-action"
          onClick={() => {
            try {
              action.onClick();
            } finally {
              store.dismiss(id);
            }
          }}
        >
          {action.label}
        </button>
      )}
      <button
        type="button"
        className="toast-dismiss"
        aria-label="Dismiss notification"
        onClick={() => {
          store.dismiss(id);
        }}
      >
        <X aria-hidden="true" />
      </button>
    </div>
  );
}

/** `success`, `info` and `error` toasts, for any screen inside the provider. */
export function useToast(): ToastApi {
  const api = use(ToastContext);
  if (!api) throw new Error('useToast must be used inside ToastProvider');
  return api;
}
