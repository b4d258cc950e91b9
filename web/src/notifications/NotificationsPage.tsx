import { useCallback, useEffect, useRef, useState } from 'react';
import { Link, useSearchParams } from 'react-router';
import { errorMessage } from '../api';
import { localDateKey } from '../app/format';
import { Button } from '../app/ui/Button';
import { LoadError } from '../app/ui/LoadError';
import { useToast } from '../app/ui/Toast';
import { loadNotification, loadNotifications } from './api';
import { byDay } from './days';
import { GROUPS, KIND_INFO } from './kinds';
import { NotificationRow } from './NotificationRow';
import { useNotifications } from './NotificationsProvider';
import type { AppNotification, NotificationGroup } from './types';
import './notifications.css';

export const PAGE_SIZE = 20;

const NO_COUNTS: Record<NotificationGroup, number> = { bank: 0, budgets: 0, bills: 0, household: 0, product: 0 };

/** The notifications page: every notification, filtered by read state and group, a page at a time. */
export default function NotificationsPage() {
  const { unreadCount, version, markAllRead, openNotification } = useNotifications();
  const toast = useToast();
  const [params, setParams] = useSearchParams();
  const [unreadOnly, setUnreadOnly] = useState(false);
  const [group, setGroup] = useState<NotificationGroup | null>(null);
  const [rows, setRows] = useState<AppNotification[]>([]);
  const [counts, setCounts] = useState(NO_COUNTS);
  const [nextCursor, setNextCursor] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  // Only the latest request's answer is used.
  const request = useRef(0);

  const load = useCallback(
    async (cursor: string | null) => {
      const mine = ++request.current;
      setLoading(true);
      setError(null);
      try {
        const answer = await loadNotifications({ unread: unreadOnly, group, cursor, limit: PAGE_SIZE });
        if (mine !== request.current) return;
        setRows((previous) => (cursor ? [...previous, ...answer.items] : answer.items));
        setNextCursor(answer.nextCursor);
        setCounts(answer.counts);
      } catch (failure) {
        if (mine === request.current) setError(errorMessage(failure));
      } finally {
        if (mine === request.current) setLoading(false);
      }
    },
    [unreadOnly, group],
  );

  useEffect(() => {
    // From the first page again, once this render is on screen.
    queueMicrotask(() => void load(null));
  }, [load, version]);

  const open = useCallback(
    (item: AppNotification, returnTo?: HTMLElement | null) => {
      if (item.readAt === null) {
        const at = new Date().toISOString();
        setRows((previous) => previous.map((row) => (row.id === item.id ? { ...row, readAt: at } : row)));
        const itemGroup = KIND_INFO[item.kind].group;
        if (unreadOnly) setCounts((previous) => ({ ...previous, [itemGroup]: Math.max(0, previous[itemGroup] - 1) }));
      }
      openNotification(item, returnTo);
    },
    [openNotification, unreadOnly],
  );

  // "?open=<id>": that notification is opened, then the parameter leaves the address.
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const openId = params.get('open');
  useEffect(() => {
    if (!openId) return;
    loadNotification(openId).then(
      (item) => {
        if (mounted.current) open(item);
      },
      (failure: unknown) => {
        if (mounted.current) toast.error("Couldn't open that notification", { detail: errorMessage(failure) });
      },
    );
    setParams(
      (previous) => {
        const next = new URLSearchParams(previous);
        next.delete('open');
        return next;
      },
      { replace: true },
    );
    // Runs once per id in the address.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [openId]);

  const total = Object.values(counts).reduce((sum, n) => sum + n, 0);
  const today = localDateKey(new Date());
  return (
    <div className="page notifications-page">
      <header className="page-header notifications-page-header">
        <h1>Notifications</h1>
        <div className="notifications-page-actions">
          <div className="segmented" role="group" aria-label="Show">
            <button
              type="button"
              aria-pressed={!unreadOnly}
              onClick={() => {
                setUnreadOnly(false);
              }}
            >
              All
            </button>
            <button
              type="button"
              aria-pressed={unreadOnly}
              onClick={() => {
                setUnreadOnly(true);
              }}
            >
              {`Unread · ${String(unreadCount)}`}
            </button>
          </div>
          {unreadCount > 0 && (
            <Button
              onClick={() => {
                void markAllRead().then(() => load(null));
              }}
            >
              Mark all read
            </Button>
          )}
          <Link className="text-link" to="/settings/notifications">
            Settings
          </Link>
        </div>
      </header>

      <div className="notification-chips" role="group" aria-label="Group">
        <button
          type="button"
          className="chip"
          aria-pressed={group === null}
          onClick={() => {
            setGroup(null);
          }}
        >
          All <span className="chip-count">{total}</span>
        </button>
        {GROUPS.map((entry) => (
          <button
            key={entry.group}
            type="button"
            className="chip"
            aria-pressed={group === entry.group}
            onClick={() => {
              setGroup(entry.group);
            }}
          >
            {entry.label} <span className="chip-count">{counts[entry.group]}</span>
          </button>
        ))}
      </div>

      {error !== null && (
        <LoadError
          title="Couldn't load notifications."
          message={error} onRetry={() => {
            void load(rows.length > 0 ? nextCursor : null);
          }}
        />
      )}

      {!loading && rows.length === 0 && error === null ? (
        <p className="notification-empty">Nothing here yet.</p>
      ) : (
        byDay(rows, today).map((section) => (
          <section key={section.heading + String(section.rows[0]?.id)} className="notification-day" aria-label={section.heading}>
            <h2 className="notification-day-heading">{section.heading}</h2>
            <ul className="notification-list notification-card">
              {section.rows.map((row) => (
                <li key={row.id}>
                  <NotificationRow notification={row} timePlacement="right" onOpen={(item) => {
                      open(item, document.activeElement as HTMLElement | null);
                    }}
                  />
                </li>
              ))}
            </ul>
          </section>
        ))
      )}

      {nextCursor !== null && (
        <div className="notification-more">
          <Button
            disabled={loading}
            onClick={() => {
              void load(nextCursor);
            }}
          >
            {loading ? 'Loading…' : 'Load more'}
          </Button>
        </div>
      )}
    </div>
  );
}

