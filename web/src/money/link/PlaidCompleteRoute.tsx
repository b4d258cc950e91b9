import { lazy, Suspense } from 'react';

// The completion page is reached only from the system browser, so it loads on demand and stays
// out of the start-up code.
const PlaidCompletePage = lazy(() =>
  import('./PlaidCompletePage').then((module) => ({ default: module.PlaidCompletePage })),
);

/** The element of the "/plaid/complete" route. */
export function PlaidCompleteRoute() {
  return (
    <Suspense fallback={null}>
      <PlaidCompletePage />
    </Suspense>
  );
}
