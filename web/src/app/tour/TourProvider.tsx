import {
  Fragment,
  lazy,
  Suspense,
  useCallback,
  useEffect,
  useMemo,
  useState,
  type ReactNode,
} from 'react';
import { apiRequest } from '../../api';
import { TourContext } from './context';

// The tour and its sample household load only when a tour starts.
const Tour = lazy(() => import('../../onboarding/Tour'));

/**
 * The onboarding tour inside the application frame: it starts on its own for an account that has
 * not finished it, and from `startTour` (the profile page). While it runs the screens below show
 * the sample household; they are rebuilt whenever that switches on or off.
 */
export function TourProvider({ children }: { children: ReactNode }) {
  const [running, setRunning] = useState(false);
  const [sample, setSample] = useState(false);

  useEffect(() => {
    let shown = true;
    apiRequest<{ completed: boolean }>('/api/profile/tour')
      .then((state) => {
        if (shown && !state.completed) setRunning(true);
      })
      .catch(() => {
        // Without the tour's state there is no tour.
      });
    return () => {
      shown = false;
    };
  }, []);

  const end = useCallback(() => {
    setRunning(false);
    apiRequest('/api/profile/tour/complete', { method: 'POST' }).catch(() => {
      // The tour shows again next time; nothing else depends on it.
    });
  }, []);

  const controls = useMemo(
    () => ({
      startTour: () => {
        setRunning(true);
      },
    }),
    [],
  );

  return (
    <TourContext.Provider value={controls}>
      <Fragment key={sample ? 'sample' : 'live'}>{children}</Fragment>
      {running && (
        <Suspense fallback={null}>
          <Tour onSampleMode={setSample} onEnd={end} />
        </Suspense>
      )}
    </TourContext.Provider>
  );
}
