import { useLayoutEffect, useRef, useState } from 'react';
import { Link, Outlet, useLocation } from 'react-router';
import { isNavActive } from '../frame/navigation';

/** The settings tabs, in order. */
export const SETTINGS_TABS = [
  { label: 'Profile', to: '/settings/profile' },
  { label: 'Household', to: '/settings/household' },
  { label: 'Notifications', to: '/settings/notifications' },
] as const;

interface Underline {
  left: number;
  width: number;
}

/**
 * "Settings", its tabs with an underline that slides to the current one, and the chosen settings
 * screen. Writable for everyone: view-only members change their own settings here too.
 */
export function SettingsLayout() {
  const { pathname } = useLocation();
  const rowRef = useRef<HTMLDivElement>(null);
  const [underline, setUnderline] = useState<Underline | null>(null);
  const current = SETTINGS_TABS.findIndex((tab) => isNavActive(tab.to, pathname));

  useLayoutEffect(() => {
    const row = rowRef.current;
    if (!row) return;
    const measure = () => {
      const tab = current >= 0 ? row.querySelectorAll<HTMLElement>('.settings-tab')[current] : null;
      setUnderline(tab ? { left: tab.offsetLeft, width: tab.offsetWidth } : null);
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(row);
    return () => {
      observer.disconnect();
    };
  }, [current]);

  return (
    <div className="settings" data-writable="">
      <h1 className="settings-title">Settings</h1>
      <div className="settings-tabs" ref={rowRef}>
        <nav aria-label="Settings" className="settings-tab-list">
          {SETTINGS_TABS.map((tab, index) => (
            <Link
              key={tab.to}
              to={tab.to}
              className="settings-tab"
              aria-current={index === current ? 'page' : undefined}
              draggable={false}
            >
              {tab.label}
            </Link>
          ))}
        </nav>
        {underline && (
          <span
            className="settings-underline"
            aria-hidden="true"
            style={{ transform: `translateX(${String(underline.left)}px)`, width: underline.width }}
          />
        )}
      </div>
      <div className="settings-screen">
        <Outlet />
      </div>
    </div>
  );
}
