import { windowButtons } from '../../desktop/bridge';

/**
 * Minimise, maximise and close, drawn by the page where the system draws none (data-os
 * "windows"). The buttons never report failure.
 */
export function WindowControls() {
  if (document.documentElement.getAttribute('data-os') !== 'windows') return null;
  return (
    <div className="window-controls">
      <button type="button" aria-label="Minimize" onClick={windowButtons.minimize}>
        –
      </button>
      <button type="button" aria-label="Maximize" onClick={windowButtons.toggleMaximize}>
        ☐
      </button>
      <button type="button" aria-label="Close" className="close" onClick={windowButtons.close}>
        ✕
      </button>
    </div>
  );
}
