import { Outlet } from 'react-router';
import { SessionProvider, type SessionStore } from '../auth';
import { ToastProvider } from './ui/Toast';

/**
 * The top of the route table: the toasts, which outlive every screen (sign-out included), and the
 * one session state of the page (`sessionStore` stands in for it in tests).
 */
export function AppRoot({ sessionStore }: { sessionStore?: SessionStore }) {
  return (
    <ToastProvider>
      <SessionProvider {...(sessionStore ? { store: sessionStore } : {})}>
        <Outlet />
      </SessionProvider>
    </ToastProvider>
  );
}
