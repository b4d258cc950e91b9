// The toast list and its timers, kept outside React so that several toasts raised in one event
// merge against the latest list, and so that the timers can be stopped with the provider.

export type ToastTone = 'success' | 'info' | 'error';

export interface ToastAction {
  label: string;
  onClick: () => void;
}

export interface ToastExtras {
  detail?: string;
  action?: ToastAction;
}

export interface Toast {
  id: number;
  tone: ToastTone;
  message: string;
  detail?: string;
  action?: ToastAction;
  /** How many identical toasts were merged into this one. */
  count: number;
  /** Fading out; removed when the fade is over. */
  leaving: boolean;
}

export const TOAST_LIFETIME_MS: Record<ToastTone, number> = {
  success: 4000,
  info: 6000,
  error: 8000,
};
export const TOAST_FADE_MS = 200;

export class ToastStore {
  private toasts: readonly Toast[] = [];
  private nextId = 1;
  private readonly timers = new Map<number, ReturnType<typeof setTimeout>>();
  private readonly listeners = new Set<() => void>();
  // Toasts with an action that the pointer is over or that hold the focus: their timers wait.
  private readonly held = new Set<number>();
  private running = true;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): readonly Toast[] => this.toasts;

  show(tone: ToastTone, message: string, { detail, action }: ToastExtras = {}): void {
    if (!action) {
      const same = this.toasts.find(
        (t) =>
          !t.leaving &&
          !t.action &&
          t.tone === tone &&
          t.message === message &&
          t.detail === detail,
      );
      if (same) {
        this.update(this.toasts.map((t) => (t === same ? { ...t, count: t.count + 1 } : t)));
        this.schedule(same.id, TOAST_LIFETIME_MS[tone], () => {
          this.dismiss(same.id);
        });
        return;
      }
    }
    const toast: Toast = { id: this.nextId++, tone, message, count: 1, leaving: false };
    if (detail !== undefined) toast.detail = detail;
    if (action) toast.action = action;
    this.update([...this.toasts, toast]);
    this.schedule(toast.id, TOAST_LIFETIME_MS[tone], () => {
      this.dismiss(toast.id);
    });
  }

  /** Starts the fade-out; the toast is removed 200 ms later. */
  dismiss(id: number): void {
    const toast = this.toasts.find((t) => t.id === id);
    if (!toast || toast.leaving) return;
    this.held.delete(id);
    this.update(this.toasts.map((t) => (t === toast ? { ...t, leaving: true } : t)));
    this.schedule(id, TOAST_FADE_MS, () => {
      this.remove(id);
    });
  }

  /**
   * Keeps a toast that offers an action on screen while the pointer is over it or it holds the
   * focus (`held` true), so its action stays in reach; once released it gets its full time again.
   */
  hold(id: number, held: boolean): void {
    const toast = this.toasts.find((t) => t.id === id);
    if (!toast?.action || toast.leaving || held === this.held.has(id)) return;
    if (held) {
      this.held.add(id);
      clearTimeout(this.timers.get(id));
      this.timers.delete(id);
    } else {
      this.held.delete(id);
      this.schedule(id, TOAST_LIFETIME_MS[toast.tone], () => {
        this.dismiss(id);
      });
    }
  }

  /** Stops every timer; toasts stay where they are. */
  stop(): void {
    this.running = false;
    for (const timer of this.timers.values()) clearTimeout(timer);
    this.timers.clear();
  }

  /** Runs again after `stop`, giving the toasts still shown fresh timers. */
  start(): void {
    if (this.running) return;
    this.running = true;
    for (const toast of this.toasts) {
      if (toast.leaving) {
        this.schedule(toast.id, TOAST_FADE_MS, () => {
          this.remove(toast.id);
        });
      } else if (!this.held.has(toast.id)) {
        this.schedule(toast.id, TOAST_LIFETIME_MS[toast.tone], () => {
          this.dismiss(toast.id);
        });
      }
    }
  }

  private remove(id: number): void {
    this.timers.delete(id);
    this.update(this.toasts.filter((t) => t.id !== id));
  }

  private schedule(id: number, ms: number, fire: () => void): void {
    clearTimeout(this.timers.get(id));
    this.timers.delete(id);
    if (!this.running) return;
    this.timers.set(id, setTimeout(fire, ms));
  }

  private update(next: readonly Toast[]): void {
    this.toasts = next;
    for (const listener of this.listeners) listener();
  }
}
