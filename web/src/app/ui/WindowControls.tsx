import { Copy, Minus, Square, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { loadBridge, subscribeBridge, windowButtons } from '../../desktop/bridge';
import { useOs } from './useOs';

/**
 * Minimize, Maximize/Restore and Close, drawn by the page where the system draws none (data-os
 * "windows"). Presses never wait and never report failure.
 */
export function WindowControls() {
  if (useOs() !== 'windows') return null;
  return <WindowButtons />;
}

function WindowButtons() {
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    let current = true;
    loadBridge('window')
      .then((w) => w.isMaximized())
      .then(
        (answer) => {
          if (current) setMaximized(answer);
        },
        () => undefined,
      );
    const stop = subscribeBridge('window', (w) =>
      w.onMaximizedChange((answer) => {
        if (current) setMaximized(answer);
      }),
    );
    return () => {
      current = false;
      stop();
    };
  }, []);

  const toggleLabel = maximized ? 'Restore' : 'Maximize';
  return (
    <div className="window-controls" data-window-drag="false">
      <button
        type="button"
        className="window-control"
        aria-label="Minimize"
        title="Minimize"
        onClick={windowButtons.minimize}
      >
        <Minus aria-hidden="true" />
      </button>
      <button
        type="button"
        className="window-control"
        aria-label={toggleLabel}
        title={toggleLabel}
        onClick={windowButtons.toggleMaximize}
      >
        {maximized ? (
          <Copy aria-hidden="true" className="window-control-restore" />
        ) : (
          <Square aria-hidden="true" />
        )}
      </button>
      <button
        type="button"
        className="window-control window-control-close"
        aria-label="Close"
        title="Close"
        onClick={windowButtons.close}
      >
        <X aria-hidden="true" />
      </button>
    </div>
  );
}
