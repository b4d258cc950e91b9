import type { Ref } from 'react';
import { timeAgo } from '../app/format';
import { KindIcon } from './kinds';
import type { AppNotification } from './types';
import './notifications.css';

/** A notification as a button: icon, title, body and its time (under them, or at the right). */
export function NotificationRow({
  notification,
  timePlacement,
  onOpen,
  ref,
}: {
  notification: AppNotification;
  timePlacement: 'below' | 'right';
  onOpen: (notification: AppNotification) => void;
  ref?: Ref<HTMLButtonElement>;
}) {
  const time = <span className="notification-time">{timeAgo(notification.createdAt)}</span>;
  return (
    <button
      ref={ref}
      type="button"
      className="notification-row"
      data-unread={notification.readAt === null ? '' : undefined}
      data-time={timePlacement}
      onClick={() => {
        onOpen(notification);
      }}
    >
      <KindIcon kind={notification.kind} />
      <span className="notification-text">
        <span className="notification-title">
          {notification.readAt === null && <span className="visually-hidden">Unread: </span>}
          {notification.title}
        </span>
        <span className="notification-body">{notification.body}</span>
        {timePlacement === 'below' && time}
      </span>
      {timePlacement === 'right' && time}
    </button>
  );
}
