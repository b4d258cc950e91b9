import { LoaderCircle } from 'lucide-react';
import './loading.css';

/** A block's first load: a spinner and what is loading ("Loading accounts…"). */
export function LoadingLine({ children }: { children: string }) {
  return (
    <p className="loading-line" role="status">
      <LoaderCircle aria-hidden="true" />
      {children}
    </p>
  );
}
