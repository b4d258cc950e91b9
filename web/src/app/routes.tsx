import { lazy, Suspense } from 'react';
import { Navigate, type RouteObject } from 'react-router';
import {
  LoginPage,
  ResetPage,
  SignupPage,
  useSession,
  VerifyPage,
  type SessionStore,
} from '../auth';
import { PlaidCompleteRoute } from '../money/link/PlaidCompleteRoute';
import { AdminConsoleArea, AdminGuard } from './admin/AdminGuard';
import { AppRoot } from './AppRoot';
import { AppFrame } from './frame/AppFrame';
import { NotFoundPage } from './frame/PlaceholderPages';
import { SessionGate } from './gate/SessionGate';
import { HouseholdProvider } from './household';
import { NotificationsProvider } from '../notifications';
import { SettingsLayout } from './settings/SettingsLayout';
import { StandalonePageFrame } from './standalone/StandalonePageFrame';

/** The settings layout exists only while a user is known. */
function SettingsRoute() {
  const { user } = useSession();
  return user ? <SettingsLayout /> : null;
}

// Feature screens load on their first visit, so start-up carries none of them.
const AccountsPage = lazy(() => import('../money/accounts/AccountsPage'));
const TransactionsPage = lazy(() => import('../money/transaction-detail/LedgerPage'));
const RulesPage = lazy(() => import('../money/categories/RulesPage'));
const DashboardPage = lazy(() => import('../planning/dashboard/DashboardPage'));
const RecurringPage = lazy(() => import('../planning/recurring/RecurringPage'));
const DebtsPage = lazy(() => import('../planning/debts/DebtsPage'));
const BudgetsPage = lazy(() => import('../planning/budgets/BudgetsPage'));
const SavingsPage = lazy(() => import('../planning/savings/SavingsPage'));
const ReportsPage = lazy(() => import('../planning/reports/ReportsPage'));
const ProfilePage = lazy(() => import('../profile/ProfilePage'));
const HouseholdPage = lazy(() => import('../household/HouseholdPage'));
const NotificationsPage = lazy(() => import('../notifications/NotificationsPage'));
const NotificationSettings = lazy(() => import('../notifications/NotificationSettings'));

/** The route table. `sessionStore` replaces the page's session state (tests). */
export function createRoutes(sessionStore?: SessionStore): RouteObject[] {
  return [
    {
      element: <AppRoot {...(sessionStore ? { sessionStore } : {})} />,
      children: [
        {
          element: <StandalonePageFrame />,
          children: [
            { path: '/login', element: <LoginPage /> },
            { path: '/signup', element: <SignupPage /> },
            { path: '/verify', element: <VerifyPage /> },
            { path: '/reset', element: <ResetPage /> },
            // The bank-link completion page.
            { path: '/plaid/complete', element: <PlaidCompleteRoute /> },
          ],
        },
        {
          path: '/admin/*',
          element: (
            <SessionGate>
              <AdminGuard>
                <AdminConsoleArea />
              </AdminGuard>
            </SessionGate>
          ),
        },
        {
          element: (
            <SessionGate>
              <HouseholdProvider>
                <NotificationsProvider>
                  <AppFrame />
                </NotificationsProvider>
              </HouseholdProvider>
            </SessionGate>
          ),
          children: [
            {
              path: '/notifications',
              element: (
                <Suspense fallback={null}>
                  <NotificationsPage />
                </Suspense>
              ),
            },
            {
              path: '/accounts',
              element: (
                <Suspense fallback={null}>
                  <AccountsPage />
                </Suspense>
              ),
            },
            {
              path: '/transactions',
              element: (
                <Suspense fallback={null}>
                  <TransactionsPage />
                </Suspense>
              ),
            },
            {
              path: '/',
              element: (
                <Suspense fallback={null}>
                  <DashboardPage />
                </Suspense>
              ),
            },
            {
              path: '/recurring',
              element: (
                <Suspense fallback={null}>
                  <RecurringPage />
                </Suspense>
              ),
            },
            {
              path: '/debts',
              element: (
                <Suspense fallback={null}>
                  <DebtsPage />
                </Suspense>
              ),
            },
            {
              path: '/budgets',
              element: (
                <Suspense fallback={null}>
                  <BudgetsPage />
                </Suspense>
              ),
            },
            {
              path: '/savings',
              element: (
                <Suspense fallback={null}>
                  <SavingsPage />
                </Suspense>
              ),
            },
            {
              path: '/reports',
              element: (
                <Suspense fallback={null}>
                  <ReportsPage />
                </Suspense>
              ),
            },
            {
              path: '/rules',
              element: (
                <Suspense fallback={null}>
                  <RulesPage />
                </Suspense>
              ),
            },
            { path: '/profile', element: <Navigate to="/settings/profile" replace /> },
            {
              path: '/settings',
              element: <SettingsRoute />,
              children: [
                { index: true, element: <Navigate to="/settings/profile" replace /> },
                {
                  path: 'profile',
                  element: (
                    <Suspense fallback={null}>
                      <ProfilePage />
                    </Suspense>
                  ),
                },
                {
                  path: 'household',
                  element: (
                    <Suspense fallback={null}>
                      <HouseholdPage />
                    </Suspense>
                  ),
                },
                {
                  path: 'notifications',
                  element: (
                    <Suspense fallback={null}>
                      <NotificationSettings />
                    </Suspense>
                  ),
                },
              ],
            },
            { path: '*', element: <NotFoundPage /> },
          ],
        },
      ],
    },
  ];
}

export const routes: RouteObject[] = createRoutes();
