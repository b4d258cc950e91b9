import { apiUrl, clearToken, withAuth } from '../api';

/**
 * Ends the session at the service. Any answer counts: the token is then cleared and `refresh`
 * runs. When no answer arrives the user stays signed in and the failure reaches the caller.
 */
export async function signOut(refresh: () => Promise<void>): Promise<void> {
  await fetch(apiUrl('/api/auth/sign-out'), withAuth({ method: 'POST' }));
  await clearToken();
  await refresh();
}
