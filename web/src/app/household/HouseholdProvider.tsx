import {
  createContext,
  use,
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import {
  ApiError,
  apiRequest,
  errorMessage,
  isOffline,
  onAccessRefused,
  onOfflineChange,
  refreshOnReturn,
  setReadOnlyReason,
} from '../../api';
import type { Household, HouseholdContextValue } from './household';

const HouseholdContext = createContext<HouseholdContextValue | null>(null);

interface LoadState {
  data: Household | null;
  error: string | null;
  noMembership: boolean;
  loading: boolean;
}

/**
 * Loads the signed-in user's household when it is mounted and again on `reload`, and keeps the
 * API client's read-only reason in step with the user's role: view-only members may not write.
 * Until a load succeeds nobody knows the role, so writes are held back meanwhile; after a failed
 * load the household loads again when the connection returns and when the window comes back. It
 * also loads again whenever the service refuses a request with 403.
 */
export function HouseholdProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState<LoadState>({
    data: null,
    error: null,
    noMembership: false,
    loading: true,
  });
  const latest = useRef(0);

  // Runs load number `load`; only the latest load may set the state.
  const load = useCallback(async (id: number) => {
    try {
      const data = await apiRequest<Household>('/api/household');
      if (id !== latest.current) return;
      setReadOnlyReason(data.viewerRole === 'VIEWER' ? 'viewer' : null);
      setState({ data, error: null, noMembership: false, loading: false });
    } catch (failure) {
      if (id !== latest.current) return;
      const noMembership = failure instanceof ApiError && failure.status === 403;
      // Without a household there is nothing to write to; otherwise the role is unknown.
      setReadOnlyReason(noMembership ? null : 'unknown');
      setState({
        data: null,
        error: errorMessage(failure),
        noMembership,
        loading: false,
      });
    }
  }, []);

  const reload = useCallback(() => {
    setState((previous) => ({ ...previous, loading: true }));
    return load(++latest.current);
  }, [load]);

  useEffect(() => {
    // The first load; `loading` is already set, and the role is not known yet.
    const loads = latest;
    setReadOnlyReason('unknown');
    void load(++loads.current);
    return () => {
      // Leaving the signed-in routes: whatever answers later belongs to nobody.
      loads.current++;
      setReadOnlyReason(null);
    };
  }, [load]);

  // A request the service refused with 403: the user's access may have changed since the load
  // (made view-only, or removed from the household), so the frame follows at once.
  useEffect(() => onAccessRefused(() => void reload()), [reload]);

  // The last load failed for a reason other than "no household": try again on the way back.
  const failed = !state.loading && state.data === null && !state.noMembership;
  useEffect(() => {
    if (!failed) return;
    const stopReturn = refreshOnReturn(reload);
    const stopOffline = onOfflineChange(() => {
      if (!isOffline()) void reload();
    });
    return () => {
      stopReturn();
      stopOffline();
    };
  }, [failed, reload]);

  const value = useMemo(
    () => ({
      ...state,
      readOnly: state.data === null ? !state.noMembership : state.data.viewerRole === 'VIEWER',
      reload,
    }),
    [state, reload],
  );
  return <HouseholdContext value={value}>{children}</HouseholdContext>;
}

/** The household context of the signed-in frame. */
export function useHousehold(): HouseholdContextValue {
  const value = use(HouseholdContext);
  if (!value) throw new Error('useHousehold must be used inside HouseholdProvider');
  return value;
}

/** Whether the signed-in user has view-only access to the household (known to have it). */
export function useViewOnly(): boolean {
  return useHousehold().data?.viewerRole === 'VIEWER';
}
