import { CircleAlert, Eye, WifiOff } from 'lucide-react';
import { useState, useSyncExternalStore } from 'react';
import { isOffline, onOfflineChange, probeHealth, readOnlyMessage } from '../../api';
import { Button } from '../ui/Button';

/** Whether the service is currently unreachable, following every change. */
export function useOffline(): boolean {
  return useSyncExternalStore(onOfflineChange, isOffline, () => false);
}

/** While the service cannot be reached: a line saying so, and "Retry" to probe it at once. */
export function OfflineBanner() {
  const offline = useOffline();
  const [retrying, setRetrying] = useState(false);
  if (!offline) return null;
  return (
    <div className="banner" data-tone="warning" role="status">
      <WifiOff className="banner-icon" aria-hidden="true" />
      <p className="banner-text">You're offline. Changes will not save until Fenmor reconnects.</p>
      <Button
        kind="secondary"
        className="banner-button"
        disabled={retrying}
        onClick={() => {
          setRetrying(true);
          void probeHealth().finally(() => {
            setRetrying(false);
          });
        }}
      >
        {retrying ? 'Retrying…' : 'Retry'}
      </Button>
    </div>
  );
}

/** For view-only members of the household. */
export function ReadOnlyBanner() {
  return (
    <div className="banner" data-tone="info" role="status">
      <Eye className="banner-icon" aria-hidden="true" />
      <p className="banner-text">You have view-only access to this household.</p>
    </div>
  );
}

/**
 * After the household failed to load: nobody knows whether this account may write, so write
 * controls stay disabled until it loads. "Retry" loads it at once.
 */
export function HouseholdUnavailableBanner({ onRetry }: { onRetry: () => Promise<void> }) {
  const [retrying, setRetrying] = useState(false);
  return (
    <div className="banner" data-tone="warning" role="status">
      <CircleAlert className="banner-icon" aria-hidden="true" />
      <p className="banner-text">{readOnlyMessage('unknown')}</p>
      <Button
        kind="secondary"
        className="banner-button"
        disabled={retrying}
        onClick={() => {
          setRetrying(true);
          void onRetry().finally(() => {
            setRetrying(false);
          });
        }}
      >
        {retrying ? 'Retrying…' : 'Retry'}
      </Button>
    </div>
  );
}
