import type { ReactNode } from 'react';
import { Navigate } from 'react-router';
import { useSession } from '../../auth';
import { StandalonePageFrame } from '../standalone/StandalonePageFrame';
import { ConnectionScreen } from './ConnectionScreen';
import { OfflineScreen } from './OfflineScreen';

/**
 * Opens its content only to a signed-in user: while the session is being checked it shows the
 * connection screen, while the service cannot be reached the offline screen, and without a
 * session it replaces the page with the sign-in page.
 */
export function SessionGate({ children }: { children: ReactNode }) {
  const { status, refresh } = useSession();
  switch (status) {
    case 'loading':
      return (
        <StandalonePageFrame>
          <ConnectionScreen state="connecting" progress="Establishing a connection…" />
        </StandalonePageFrame>
      );
    case 'offline':
      return (
        <StandalonePageFrame>
          <OfflineScreen refresh={refresh} />
        </StandalonePageFrame>
      );
    case 'out':
      return <Navigate to="/login" replace />;
    case 'in':
      return children;
  }
}
