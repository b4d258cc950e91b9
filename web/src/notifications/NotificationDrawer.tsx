import { SidePanel } from '../money/transaction-detail/SidePanel';
import { NotificationContent } from './NotificationContent';
import type { AppNotification } from './types';

/** One notification in full, on a panel at the right edge. */
export default function NotificationDrawer({ notification, onClose }: { notification: AppNotification; onClose: () => void }) {
  return (
    <SidePanel label={notification.title} backdropLabel="Close notification" onClose={onClose} className="notification-drawer">
      <NotificationContent notification={notification} />
    </SidePanel>
  );
}
