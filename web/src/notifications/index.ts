export { NotificationBell } from './NotificationBell';
export { NotificationsProvider, useNotifications } from './NotificationsProvider';
