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
import { ApiError, apiRequest, errorMessage, setReadOnlyReason } from '../../api';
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
      setReadOnlyReason(null);
      setState({
        data: null,
        error: errorMessage(failure),
        noMembership: failure instanceof ApiError && failure.status === 403,
        loading: false,
      });
    }
  }, []);

  const reload = useCallback(() => {
    setState((previous) => ({ ...previous, loading: true }));
    return load(++latest.current);
  }, [load]);

  useEffect(() => {
    // The first load; `loading` is already set.
    const loads = latest;
    void load(++loads.current);
    return () => {
      // Leaving the signed-in routes: whatever answers later belongs to nobody.
      loads.current++;
      setReadOnlyReason(null);
    };
  }, [load]);

  const value = useMemo(() => ({ ...state, reload }), [state, reload]);
  return <HouseholdContext value={value}>{children}</HouseholdContext>;
}

/** The household context of the signed-in frame. */
export function useHousehold(): HouseholdContextValue {
  const value = use(HouseholdContext);
  if (!value) throw new Error('useHousehold must be used inside HouseholdProvider');
  return value;
}

/** Whether the signed-in user has view-only access to the household. */
export function useViewOnly(): boolean {
  return useHousehold().data?.viewerRole === 'VIEWER';
}
