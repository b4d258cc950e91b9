import { useState } from 'react';
import { Outlet, useNavigate } from 'react-router';
import type { MenuAction } from '../desktop/menu';
import { toggleTheme } from '../desktop/session';
import { useBridgeEvent } from '../desktop/useBridgeEvent';
import { ThemeToggle } from './ui/ThemeToggle';
import { useTheme } from './ui/useTheme';
import { WindowControls } from './ui/WindowControls';

export interface FrameContext {
  /** The last native menu action, as received. */
  lastMenuAction: MenuAction | null;
}

/** Placeholder application frame: a window-drag header over the scrolling main area. */
export function Frame() {
  const navigate = useNavigate();
  const theme = useTheme();
  const [lastMenuAction, setLastMenuAction] = useState<MenuAction | null>(null);

  useBridgeEvent(
    'menu',
    (menu, handler) => menu.onMenu(handler),
    (action: MenuAction) => {
      setLastMenuAction(action);
      switch (action.action) {
        case 'navigate':
          void navigate(action.to);
          break;
        case 'toggle-theme':
          toggleTheme();
          break;
        case 'reload':
          window.location.reload();
          break;
      }
    },
  );

  return (
    <div className="frame">
      <header className="frame-header" data-window-drag="deep">
        <span className="brand">Fenmor</span>
        <span className="spacer" />
        <span className="theme-name" data-testid="theme">
          {theme}
        </span>
        <ThemeToggle />
        <WindowControls />
      </header>
      <main className="frame-main">
        <Outlet context={{ lastMenuAction } satisfies FrameContext} />
      </main>
    </div>
  );
}
