import Markdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { openExternalUrl } from '../desktop/bridge';
import { Button } from '../app/ui/Button';
import { SidePanel } from '../money/transaction-detail/SidePanel';
import { KindIcon } from './kinds';
import { longDate } from './days';
import type { AppNotification } from './types';
import './notifications.css';

/** Web and mail addresses open outside the app; anything else is shown as plain text. */
const OUTSIDE = /^(https?:|mailto:)/i;

const components: Components = {
  a: ({ href, children }) =>
    href && OUTSIDE.test(href) ? (
      <a
        href={href}
        rel="noreferrer noopener"
        onClick={(event) => {
          event.preventDefault();
          openExternalUrl(href);
        }}
      >
        {children}
      </a>
    ) : (
      <span>{children}</span>
    ),
  // Pictures would be fetched from anywhere; their text stands in for them.
  img: ({ alt }) => <span>{alt}</span>,
};

/** One notification in full, on a panel at the right edge. */
export default function NotificationDrawer({ notification, onClose }: { notification: AppNotification; onClose: () => void }) {
  const link = notification.detail?.link;
  return (
    <SidePanel label={notification.title} backdropLabel="Close notification" onClose={onClose} className="notification-drawer">
      <header className="notification-drawer-head">
        <KindIcon kind={notification.kind} />
        <div>
          <h2 className="notification-drawer-title">{notification.title}</h2>
          <p className="notification-drawer-date">{longDate(notification.createdAt)}</p>
        </div>
      </header>
      <div className="notification-drawer-body markdown">
        {notification.detail ? (
          <Markdown remarkPlugins={[remarkGfm]} skipHtml components={components}>
            {notification.detail.markdown}
          </Markdown>
        ) : (
          <p>{notification.body}</p>
        )}
      </div>
      {link && OUTSIDE.test(link) && (
        <footer className="notification-drawer-foot">
          <Button
            kind="primary"
            onClick={() => {
              openExternalUrl(link);
            }}
          >
            Open link
          </Button>
        </footer>
      )}
    </SidePanel>
  );
}
