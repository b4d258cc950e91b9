import type { ReactNode } from 'react';
import Markdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { openExternalUrl } from '../desktop/bridge';
import { Button } from '../app/ui/Button';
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

/** Markdown notes (CommonMark with GitHub's tables, task lists and strike-through), no raw HTML. */
export function NotesMarkdown({ markdown }: { markdown: string }) {
  return (
    <Markdown remarkPlugins={[remarkGfm]} skipHtml components={components}>
      {markdown}
    </Markdown>
  );
}

/**
 * A notification in full: its header, its body (markdown for a notification with details) and,
 * with a web link, a footer with "Open link". `empty` stands in for a body with nothing to show.
 */
export function NotificationContent({ notification, empty }: { notification: AppNotification; empty?: ReactNode }) {
  const link = notification.detail?.link;
  return (
    <>
      <header className="notification-drawer-head">
        <KindIcon kind={notification.kind} />
        <div>
          <h2 className="notification-drawer-title">{notification.title}</h2>
          <p className="notification-drawer-date">{longDate(notification.createdAt)}</p>
        </div>
      </header>
      {empty ?? (
        <div className="notification-drawer-body markdown">
          {notification.detail ? (
            <NotesMarkdown markdown={notification.detail.markdown} />
          ) : (
            <p>{notification.body}</p>
          )}
        </div>
      )}
      {!empty && link && OUTSIDE.test(link) && (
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
    </>
  );
}
