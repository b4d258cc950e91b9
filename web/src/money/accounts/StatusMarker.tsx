import { TriangleAlert } from 'lucide-react';
import type { StatusMarker as Marker } from './status';
import './status.css';

/**
 * The small picture before an institution's status text. Where the text is not shown beside it,
 * `label` names the picture for assistive technology (and as its tooltip).
 */
export function StatusMarker({ marker, label }: { marker: Marker; label?: string }) {
  const named = label
    ? ({ role: 'img', 'aria-label': label, title: label } as const)
    : ({ 'aria-hidden': true } as const);
  switch (marker) {
    case 'error-triangle':
      return <TriangleAlert className="acct-marker" data-tone="error" {...named} />;
    case 'warning-triangle':
      return <TriangleAlert className="acct-marker" data-tone="warning" {...named} />;
    case 'muted-dot':
      return <span className="acct-dot" data-tone="muted" {...named} />;
    case 'warning-dot':
      return <span className="acct-dot" data-tone="warning" {...named} />;
    case 'positive-dot':
      return <span className="acct-dot" data-tone="positive" {...named} />;
  }
}
