import type { ReactNode } from 'react';
import './emptyState.css';

interface EmptyStateProps {
  /** A decorative icon. */
  icon: ReactNode;
  title: string;
  /**
   * Heading level of the title: the page's own heading when the state is all the page shows; a
   * plain paragraph inside a list that has headings of its own.
   */
  titleAs?: 'h1' | 'h2' | 'p';
  text: ReactNode;
  /** What the user can do about it, under the text. */
  children?: ReactNode;
}

/** The framed message a page or list shows when it has nothing to show. */
export function EmptyState({
  icon,
  title,
  titleAs: Title = 'h2',
  text,
  children,
}: EmptyStateProps) {
  return (
    <div className="empty-state">
      <span className="empty-state-icon" aria-hidden="true">
        {icon}
      </span>
      <Title className="empty-state-title">{title}</Title>
      <p className="empty-state-text">{text}</p>
      {children}
    </div>
  );
}
