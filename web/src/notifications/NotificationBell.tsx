import { Bell } from 'lucide-react';
import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { Link } from 'react-router';
import { usePressOutside } from '../app/ui/pressOutside';
import { NotificationRow } from './NotificationRow';
import { useNotifications } from './NotificationsProvider';
import type { AppNotification } from './types';
import './notifications.css';

/** The badge's text: the count, or "9+" above nine. */
export function badgeText(count: number): string {
  return count > 9 ? '9+' : String(count);
}

/** The header's bell: the unread badge and a panel with the latest ten notifications. */
export function NotificationBell() {
  const { items, unreadCount, markAllRead, openNotification } = useNotifications();
  const [open, setOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const panelId = useId();
  const headingId = useId();

  usePressOutside(
    open,
    () => [rootRef.current],
    () => {
      setOpen(false);
    },
  );
  useEffect(() => {
    if (open) panelRef.current?.focus();
  }, [open]);

  const close = () => {
    setOpen(false);
    buttonRef.current?.focus();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    event.stopPropagation();
    close();
  };
  const choose = (notification: AppNotification) => {
    setOpen(false);
    openNotification(notification, buttonRef.current);
  };

  return (
    <div className="notification-bell" ref={rootRef}>
      <button
        ref={buttonRef}
        type="button"
        className="icon-button notification-bell-button"
        aria-label={`Notifications, ${String(unreadCount)} unread`}
        aria-expanded={open}
        aria-controls={open ? panelId : undefined}
        aria-haspopup="dialog"
        onClick={() => {
          setOpen((was) => !was);
        }}
      >
        <Bell aria-hidden="true" />
        {unreadCount > 0 && (
          <span className="notification-badge" aria-hidden="true">
            {badgeText(unreadCount)}
          </span>
        )}
      </button>
      <span className="visually-hidden" role="status" aria-live="polite">
        {unreadCount > 0 ? `${String(unreadCount)} unread notifications` : ''}
      </span>
      {open && (
        <div
          ref={panelRef}
          id={panelId}
          className="notification-panel"
          role="dialog"
          aria-labelledby={headingId}
          tabIndex={-1}
          onKeyDown={onKeyDown}
        >
          <div className="notification-panel-head">
            <h2 id={headingId}>Notifications</h2>
            {unreadCount > 0 && (
              <button type="button" className="text-button" onClick={() => void markAllRead()}>
                Mark all read
              </button>
            )}
          </div>
          {items.length === 0 ? (
            <p className="notification-empty">You&apos;re all caught up.</p>
          ) : (
            <ul className="notification-list">
              {items.map((item) => (
                <li key={item.id}>
                  <NotificationRow notification={item} timePlacement="below" onOpen={choose} />
                </li>
              ))}
            </ul>
          )}
          <Link
            className="notification-panel-all"
            to="/notifications"
            onClick={() => {
              setOpen(false);
            }}
          >
            View all notifications
          </Link>
        </div>
      )}
    </div>
  );
}
