import {
  createContext,
  useContext,
  useEffect,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
import { SessionStore, type SessionState } from './session';

interface SessionContextValue extends SessionState {
  refresh: () => Promise<void>;
}

const SessionContext = createContext<SessionContextValue | null>(null);

/** Owns the session state for everything inside it. */
export function SessionProvider({
  children,
  store: given,
}: {
  children: ReactNode;
  store?: SessionStore;
}) {
  const [store] = useState(() => given ?? new SessionStore());
  useEffect(() => {
    store.start();
    return () => {
      store.stop();
    };
  }, [store]);
  const state = useSyncExternalStore(store.subscribe, store.getState);
  return (
    <SessionContext.Provider value={{ ...state, refresh: store.refresh }}>
      {children}
    </SessionContext.Provider>
  );
}

/** `status`, `user` and `refresh` of the session. */
export function useSession(): SessionContextValue {
  const value = useContext(SessionContext);
  if (!value) throw new Error('useSession must be used inside SessionProvider');
  return value;
}
