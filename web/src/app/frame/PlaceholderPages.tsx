import { SearchX } from 'lucide-react';
import { Link } from 'react-router';
import { EmptyState } from '../ui/EmptyState';

/** An address the app does not know: said so inside the frame, with the way home. */
export function NotFoundPage() {
  return (
    <div className="frame-placeholder">
      <EmptyState
        icon={<SearchX />}
        title="Page not found"
        titleAs="h1"
        text="This page does not exist."
      >
        <Link className="button" data-kind="secondary" to="/">
          Go to Fenmor
        </Link>
      </EmptyState>
    </div>
  );
}
