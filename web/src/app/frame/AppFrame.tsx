import { Menu, X } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import { Outlet, useLocation, useNavigate } from 'react-router';
import { useSession } from '../../auth';
import type { MenuAction } from '../../desktop/menu';
import { toggleTheme } from '../../desktop/session';
import { useBridgeEvent } from '../../desktop/useBridgeEvent';
import { useHousehold } from '../household';
import { NotificationBell } from '../../notifications';
import { ProductName } from '../ProductMark';
import { ReadOnlyArea } from '../ReadOnlyArea';
import { TourProvider } from '../tour/TourProvider';
import { ThemeToggle } from '../ui/ThemeToggle';
import { WindowControls } from '../ui/WindowControls';
import { UpdateBanner } from '../UpdateBanner';
import { AccountMenu } from './AccountMenu';
import { HouseholdUnavailableBanner, OfflineBanner, ReadOnlyBanner } from './Banners';
import { HouseholdSwitcher } from './HouseholdSwitcher';
import { ImpersonationBar } from './ImpersonationBar';
import { NoHouseholdPage } from './NoHouseholdPage';
import { SideNav } from './SideNav';

/** Carries out an action of the native menu: go to a route, switch the theme, or reload. */
export function handleMenuAction(
  action: MenuAction,
  navigate: (to: string) => unknown,
  reload: () => void = () => {
    window.location.reload();
  },
): void {
  switch (action.action) {
    case 'navigate':
      void navigate(action.to);
      break;
    case 'toggle-theme':
      toggleTheme();
      break;
    default:
      reload();
  }
}

/**
 * The signed-in application: the header, the side navigation, the banners and the routed screen
 * inside the read-only area. It also carries out the native menu's actions while it is shown.
 */
export function AppFrame() {
  const { user } = useSession();
  const household = useHousehold();
  const navigate = useNavigate();
  const location = useLocation();
  const navId = useId();
  const toggleRef = useRef<HTMLButtonElement>(null);
  const navRef = useRef<HTMLDivElement>(null);
  const [navOpen, setNavOpen] = useState(false);

  useBridgeEvent(
    'menu',
    (menu, handler) => menu.onMenu(handler),
    (action: MenuAction) => {
      handleMenuAction(action, navigate);
    },
  );

  // Every route change closes the navigation of a narrow window.
  const [routeKey, setRouteKey] = useState(location.key);
  if (routeKey !== location.key) {
    setRouteKey(location.key);
    setNavOpen(false);
  }

  useEffect(() => {
    // The link just chosen is hidden with the navigation: the focus goes back to the toggle.
    const focused = document.activeElement;
    const toggle = toggleRef.current;
    if (!focused || !toggle || !navRef.current?.contains(focused)) return;
    if (getComputedStyle(toggle).display !== 'none') toggle.focus();
  }, [location.key]);

  useEffect(() => {
    if (!navOpen) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      setNavOpen(false);
      toggleRef.current?.focus();
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
    };
  }, [navOpen]);

  if (household.noMembership) return <NoHouseholdPage />;

  const viewOnly = household.data?.viewerRole === 'VIEWER';
  // The last load failed for a reason other than "no household": whether this account may write is unknown.
  const householdUnknown = !household.loading && household.data === null && !household.noMembership;
  return (
    <div className="app-frame">
      <header className="app-header" data-window-drag="deep">
        <div className="app-header-start">
          <ProductName />
          <HouseholdSwitcher />
        </div>
        <div className="app-header-end">
          <NotificationBell />
          <ThemeToggle />
          {user && <AccountMenu user={user} />}
          <button
            ref={toggleRef}
            type="button"
            className="icon-button nav-toggle"
            aria-label={navOpen ? 'Close navigation' : 'Open navigation'}
            aria-expanded={navOpen}
            aria-controls={navId}
            onClick={() => {
              setNavOpen((open) => !open);
            }}
          >
            {navOpen ? <X aria-hidden="true" /> : <Menu aria-hidden="true" />}
          </button>
        </div>
        <WindowControls />
      </header>

      <div className="app-body">
        <div ref={navRef} className="side-nav-holder">
          <SideNav id={navId} open={navOpen} />
        </div>
        {navOpen && (
          <div
            className="nav-scrim"
            aria-hidden="true"
            onClick={() => {
              setNavOpen(false);
            }}
          />
        )}
        <main className="app-main" id="main" data-testid="main" data-path={location.pathname}>
          <OfflineBanner />
          <UpdateBanner placement="inline" />
          {viewOnly && <ReadOnlyBanner />}
          {householdUnknown && <HouseholdUnavailableBanner onRetry={household.reload} />}
          <TourProvider>
            <ReadOnlyArea active={household.readOnly}>
              <Outlet />
            </ReadOnlyArea>
          </TourProvider>
        </main>
      </div>

      {user?.impersonatedBy ? <ImpersonationBar user={user} /> : null}
    </div>
  );
}
