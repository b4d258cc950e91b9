import { TriangleAlert } from 'lucide-react';
import type { StatusMarker as Marker } from './status';

/** The small picture before an institution's status text. */
export function StatusMarker({ marker }: { marker: Marker }) {
  switch (marker) {
    case 'error-triangle':
      return <TriangleAlert className="acct-marker" data-tone="error" aria-hidden="true" />;
    case 'warning-triangle':
      return <TriangleAlert className="acct-marker" data-tone="warning" aria-hidden="true" />;
    case 'muted-dot':
      return <span className="acct-dot" data-tone="muted" aria-hidden="true" />;
    case 'warning-dot':
      return <span className="acct-dot" data-tone="warning" aria-hidden="true" />;
    case 'positive-dot':
      return <span className="acct-dot" data-tone="positive" aria-hidden="true" />;
  }
}
