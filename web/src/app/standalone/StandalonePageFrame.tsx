import type { ReactNode } from 'react';
import { Outlet } from 'react-router';
import { UpdateBanner } from '../UpdateBanner';
import { useOs } from '../ui/useOs';
import { WindowControls } from '../ui/WindowControls';

/**
 * The frame of pages shown outside the application frame (sign-in, bank-link completion, the
 * connection screen): a window-drag bar with the window controls on Windows, a thin transparent
 * drag strip elsewhere, the page scrolling below, and the floating update banner.
 */
export function StandalonePageFrame({ children }: { children?: ReactNode }) {
  const windows = useOs() === 'windows';
  return (
    <div className="standalone" data-bar={windows ? 'controls' : 'strip'}>
      {windows ? (
        <div className="standalone-bar" data-window-drag="deep">
          <WindowControls />
        </div>
      ) : (
        <div className="standalone-strip" data-window-drag="deep" />
      )}
      <div className="standalone-content">{children ?? <Outlet />}</div>
      <UpdateBanner placement="floating" />
    </div>
  );
}
