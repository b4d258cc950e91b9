import { Download } from 'lucide-react';
import { useEffect, useState } from 'react';
import { fire, loadBridge, subscribeBridge } from '../desktop/bridge';
import { Button } from './ui/Button';

/**
 * "Fenmor <version> is ready." with "Restart to update", once the shell has an update waiting:
 * announced while shown, or already waiting when it appears. Inline at the top of the frame's
 * main area, or floating at the bottom of standalone pages.
 */
export function UpdateBanner({ placement }: { placement: 'inline' | 'floating' }) {
  const [version, setVersion] = useState<string | null>(null);

  useEffect(() => {
    let current = true;
    const stop = subscribeBridge('updates', (updates) =>
      updates.onUpdateReady((announced) => {
        if (current) setVersion(announced);
      }),
    );
    loadBridge('updates')
      .then((updates) => updates.pendingUpdate())
      .then(
        (waiting) => {
          if (current && waiting !== null) setVersion(waiting);
        },
        // A failed question counts as no update waiting.
        () => undefined,
      );
    return () => {
      current = false;
      stop();
    };
  }, []);

  if (version === null) return null;
  return (
    <div className="update-banner" data-placement={placement} role="status">
      <Download className="banner-icon" aria-hidden="true" />
      <p className="update-banner-text">Fenmor {version} is ready.</p>
      <Button
        kind="primary"
        className="update-banner-button"
        onClick={() => {
          fire('updates', (updates) => updates.installUpdate());
        }}
      >
        Restart to update
      </Button>
    </div>
  );
}
