import {
  Activity,
  ArrowLeft,
  Building2,
  Clock,
  LayoutDashboard,
  Megaphone,
  Ticket,
  Users,
} from 'lucide-react';
import { Link, Navigate, Route, Routes, useLocation } from 'react-router';
import { ProductMark } from '../app/ProductMark';
import { ThemeSwitch } from '../app/ui/ThemeToggle';
import { WindowControls } from '../app/ui/WindowControls';
import './admin.css';

import OverviewPage from './overview/OverviewPage';
import InvitesPage from './invites/InvitesPage';
import WaitlistPage from './waitlist/WaitlistPage';
import UsersPage from './users/UsersPage';
import HouseholdsPage from './households/HouseholdsPage';
import ReleasesPage from './releases/ReleasesPage';
import NewReleasePage from './releases/NewReleasePage';
import SystemPage from './system/SystemPage';

const NAV = [
  { to: '/admin', label: 'Overview', icon: LayoutDashboard },
  { to: '/admin/invites', label: 'Invites', icon: Ticket },
  { to: '/admin/waitlist', label: 'Waitlist', icon: Clock },
  { to: '/admin/users', label: 'Users', icon: Users },
  { to: '/admin/households', label: 'Households', icon: Building2 },
  { to: '/admin/releases', label: 'Releases', icon: Megaphone },
  { to: '/admin/system', label: 'System health', icon: Activity },
] as const;

/** Overview is active only on its own path; the others also on the pages beneath them. */
export function isAdminNavActive(to: string, pathname: string): boolean {
  const path = pathname.replace(/\/+$/, '') || '/';
  if (to === '/admin') return path === '/admin';
  return path === to || path.startsWith(`${to}/`);
}

function SideColumn() {
  const { pathname } = useLocation();
  return (
    <div className="admin-side">
      <div className="admin-brand">
        <ProductMark />
        <span className="admin-brand-name">Fenmor</span>
        <span className="admin-brand-tag">Admin</span>
      </div>
      <nav aria-label="Admin navigation">
        <ul className="admin-nav">
          {NAV.map(({ to, label, icon: Icon }) => (
            <li key={to}>
              <Link
                to={to}
                className="admin-nav-link"
                aria-current={isAdminNavActive(to, pathname) ? 'page' : undefined}
              >
                <Icon aria-hidden="true" />
                {label}
              </Link>
            </li>
          ))}
        </ul>
      </nav>
      <div className="admin-side-foot">
        <Link to="/" className="admin-nav-link">
          <ArrowLeft aria-hidden="true" />
          Back to app
        </Link>
        <ThemeSwitch />
      </div>
    </div>
  );
}

/** The staff console: its side column and the page of the current address. */
export default function AdminConsole() {
  return (
    <div className="admin-console">
      <SideColumn />
      <div className="admin-content">
        <div className="admin-drag" data-window-drag="deep">
          <WindowControls />
        </div>
        <main className="admin-main">
          <Routes>
              <Route index element={<OverviewPage />} />
              <Route path="invites" element={<InvitesPage />} />
              <Route path="waitlist" element={<WaitlistPage />} />
              <Route path="users" element={<UsersPage />} />
              <Route path="households" element={<HouseholdsPage />} />
              <Route path="releases/new" element={<NewReleasePage />} />
              <Route path="releases" element={<ReleasesPage />} />
              <Route path="system" element={<SystemPage />} />
              <Route path="*" element={<Navigate to="/admin" replace />} />
          </Routes>
        </main>
      </div>
    </div>
  );
}
