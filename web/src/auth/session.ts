// Who is signed in, or why nobody is. The route gate follows `status`; screens
// read `user`; sign-in, sign-out and profile changes call `refresh`.
import {
  captureAuthHeaders,
  clearTokenIfCurrent,
  connectedFetch,
  currentToken,
  isOffline,
  OfflineError,
  onOfflineChange,
  refreshOnReturn,
  withAuth,
} from '../api';

export interface SessionUser {
  id: string;
  name: string;
  email: string;
  image: string | null;
  role: string;
  twoFactorEnabled: boolean;
  emailVerified: boolean;
  /** Set while staff view the account as this user. */
  impersonatedBy: string | null;
}

export type SessionStatus = 'loading' | 'in' | 'out' | 'offline';

export interface SessionState {
  status: SessionStatus;
  user: SessionUser | null;
}

export const SESSION_CHECK_TIMEOUT_MS = 8000;

interface SessionAnswer {
  user?: Omit<SessionUser, 'impersonatedBy'> | null;
  session?: { impersonatedBy?: string | null } | null;
}

/** The session check: the signed-in user, or null. Answers of 500 and above count as offline. */
export async function getSession(): Promise<SessionUser | null> {
  const sent = currentToken();
  const response = await connectedFetch(
    '/api/auth/get-session',
    withAuth(),
    SESSION_CHECK_TIMEOUT_MS,
  );
  if (response.status >= 500) throw new OfflineError();
  captureAuthHeaders(response);
  let body: SessionAnswer | null = null;
  if (response.ok) {
    const text = await response.text();
    body = text ? (JSON.parse(text) as SessionAnswer | null) : null;
  }
  const user = body?.user ?? null;
  if (!user) {
    // Only the token this check carried ends here; one stored meanwhile is checked next.
    if (sent !== null) await clearTokenIfCurrent(sent);
    return null;
  }
  return { ...user, impersonatedBy: body?.session?.impersonatedBy ?? null };
}

type Listener = () => void;

/**
 * The client-wide session state. One store per application; `start` runs the first check and
 * follows the offline flag and the window's return, `stop` undoes that.
 */
export class SessionStore {
  private state: SessionState = { status: 'loading', user: null };
  private readonly listeners = new Set<Listener>();
  private cleanups: (() => void)[] = [];
  // Checks overlap (start, focus, sign-in); only the latest one started may set the state.
  private latestCheck = 0;

  constructor(private readonly check: () => Promise<SessionUser | null> = getSession) {}

  getState = (): SessionState => this.state;

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(next: SessionState): void {
    if (next.status === this.state.status && next.user === this.state.user) return;
    this.state = next;
    for (const listener of this.listeners) listener();
  }

  /** The full check. */
  refresh = async (): Promise<void> => {
    const check = ++this.latestCheck;
    try {
      const user = await this.check();
      if (check !== this.latestCheck) return;
      this.set(user ? { status: 'in', user } : { status: 'out', user: null });
    } catch (failure) {
      if (check !== this.latestCheck) return;
      if (failure instanceof OfflineError) {
        if (this.state.status !== 'in') this.set({ status: 'offline', user: this.state.user });
      } else {
        this.set({ status: 'out', user: null });
      }
    }
  };

  /** The quiet check while signed in: failures are ignored; no user signs out. */
  private quietCheck = async (): Promise<void> => {
    if (this.state.status !== 'in') return;
    const check = ++this.latestCheck;
    try {
      const user = await this.check();
      // A sign-out or a later check may have changed the session meanwhile.
      if (check !== this.latestCheck || this.getState().status !== 'in') return;
      this.set(user ? { status: 'in', user } : { status: 'out', user: null });
    } catch {
      // A failed quiet check changes nothing.
    }
  };

  start(): void {
    this.cleanups.push(
      onOfflineChange(() => {
        if (!isOffline() && this.state.status === 'offline') void this.refresh();
      }),
      refreshOnReturn(this.quietCheck),
    );
    void this.refresh();
  }

  stop(): void {
    for (const cleanup of this.cleanups) cleanup();
    this.cleanups = [];
  }
}
