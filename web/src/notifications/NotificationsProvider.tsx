import { createContext, lazy, Suspense, use, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { fire } from '../desktop/bridge';
import { postRead, postReadAll, loadNotifications } from './api';
import type { AppNotification, FeedPayload } from './types';

const NotificationDrawer = lazy(() => import('./NotificationDrawer'));

export const PREVIEW_SIZE = 10;

export interface NotificationsState {
  items: AppNotification[];
  unreadCount: number;
  loading: boolean;
  version: number;
  refresh: () => Promise<void>;
  markRead: (ids: readonly string[], known?: number) => void;
  markAllRead: () => Promise<void>;
  openItem: (notification: AppNotification, returnTo?: HTMLElement | null) => void;
  closeItem: () => void;
  /** Opens a notification from the bell or the page: marks it read, then the drawer or its page. */
  openNotification: (notification: AppNotification, returnTo?: HTMLElement | null) => void;
}

const NotificationsContext = createContext<NotificationsState | null>(null);

export function useNotifications(): NotificationsState {
  const state = use(NotificationsContext);
  if (!state) throw new Error('useNotifications must be used inside NotificationsProvider');
  return state;
}

/** The moment as the service writes it. */
const nowStamp = () => new Date().toISOString();

/**
 * The client-wide notification state: the bell's preview of the latest ten, the unread count,
 * the live feed, and the drawer that shows one notification in full.
 */
export function NotificationsProvider({ children }: { children?: ReactNode }) {
  const navigate = useNavigate();
  const [items, setItems] = useState<AppNotification[]>([]);
  const [unreadCount, setUnreadCount] = useState(0);
  const [loading, setLoading] = useState(true);
  const [version, setVersion] = useState(0);
  const [open, setOpen] = useState<{ item: AppNotification; returnTo: HTMLElement | null } | null>(null);
  // The ids of the preview, taken afresh whenever it changes; live ids join at once.
  const known = useRef(new Set<string>());
  useEffect(() => {
    known.current = new Set(items.map((item) => item.id));
  }, [items]);

  // Live notifications seen so far: a load that was asked before the latest one is out of date.
  const liveSeen = useRef(0);

  const refresh = useCallback(async () => {
    try {
      let answer;
      let asked;
      do {
        asked = liveSeen.current;
        answer = await loadNotifications({ limit: PREVIEW_SIZE });
      } while (asked !== liveSeen.current);
      setItems(answer.items);
      setUnreadCount(answer.unreadCount);
    } catch {
      // The bell keeps what it had.
    } finally {
      setLoading(false);
    }
  }, []);

  const markRead = useCallback(
    (ids: readonly string[], knownCount?: number) => {
      const wanted = new Set(ids);
      let stamped = 0;
      const at = nowStamp();
      setItems((previous) =>
        previous.map((item) => {
          if (!wanted.has(item.id) || item.readAt !== null) return item;
          stamped += 1;
          return { ...item, readAt: at };
        }),
      );
      setUnreadCount((count) => Math.max(0, count - (knownCount ?? stamped)));
      postRead(ids).catch(() => void refresh());
    },
    [refresh],
  );

  const markAllRead = useCallback(async () => {
    const at = nowStamp();
    setItems((previous) => previous.map((item) => (item.readAt === null ? { ...item, readAt: at } : item)));
    setUnreadCount(0);
    try {
      await postReadAll();
    } catch {
      await refresh();
    }
  }, [refresh]);

  const openItem = useCallback((item: AppNotification, returnTo?: HTMLElement | null) => {
    setOpen({ item, returnTo: returnTo ?? null });
  }, []);
  const closeItem = useCallback(() => {
    setOpen(null);
  }, []);

  const openNotification = useCallback(
    (item: AppNotification, returnTo?: HTMLElement | null) => {
      if (item.readAt === null) markRead([item.id], 1);
      if (item.detail) openItem(item, returnTo);
      else if (item.href) void navigate(item.href);
    },
    [markRead, openItem, navigate],
  );

  const onNotification = useCallback(
    (payload: FeedPayload) => {
      if (!payload.title) {
        void refresh().then(() => {
          setVersion((v) => v + 1);
        });
        return;
      }
      const item = payload;
      if (known.current.has(item.id)) return;
      known.current.add(item.id);
      liveSeen.current += 1;
      if (!document.hasFocus()) fire('notify', (module) => module.notify(item.title, item.body));
      setItems((previous) => (previous.some((entry) => entry.id === item.id) ? previous : [item, ...previous].slice(0, PREVIEW_SIZE)));
      setUnreadCount((count) => count + 1);
      setVersion((v) => v + 1);
    },
    [refresh],
  );

  useEffect(() => {
    // The first load starts once this render is on screen.
    queueMicrotask(() => void refresh());
    let closed = false;
    let close: (() => void) | null = null;
    import('./feed')
      .then(({ openFeed }) => {
        if (closed) return;
        close = openFeed({
          // Whatever was raised before the socket joined (after the first load, or while it was
          // away) arrives with a reload, the first connection included.
          onConnect: () => void refresh(),
          onNotification,
        });
      })
      .catch(() => undefined);
    const onFocus = () => void refresh();
    window.addEventListener('focus', onFocus);
    return () => {
      closed = true;
      close?.();
      window.removeEventListener('focus', onFocus);
    };
  }, [refresh, onNotification]);

  const state = useMemo<NotificationsState>(
    () => ({ items, unreadCount, loading, version, refresh, markRead, markAllRead, openItem, closeItem, openNotification }),
    [items, unreadCount, loading, version, refresh, markRead, markAllRead, openItem, closeItem, openNotification],
  );

  return (
    <NotificationsContext value={state}>
      {children}
      {open && (
        <Suspense fallback={null}>
          <NotificationDrawer
            key={open.item.id}
            notification={open.item}
            onClose={() => {
              const target = open.returnTo;
              closeItem();
              if (target?.isConnected) target.focus();
            }}
          />
        </Suspense>
      )}
    </NotificationsContext>
  );
}
