import { createContext, useContext } from 'react';

export interface TourControls {
  /** Starts the tour from its first step, with the sample data. */
  startTour: () => void;
}

export const TourContext = createContext<TourControls | null>(null);

/** The tour's controls, or null outside the tour provider. */
export function useTour(): TourControls | null {
  return useContext(TourContext);
}
