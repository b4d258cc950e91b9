// Where the finance service is reached. The origin is a build setting (VITE_API_ORIGIN); every
// path the client asks for begins with "/api/". Only a test build lets a test point it elsewhere.

import { apiOriginOverride } from '../flavour';

const DEFAULT_API_ORIGIN = 'http://127.0.0.1:8787';

/** The service's origin, without a trailing slash. */
function apiOrigin(): string {
  const configured = apiOriginOverride() ?? import.meta.env.VITE_API_ORIGIN?.trim();
  return (configured || DEFAULT_API_ORIGIN).replace(/\/+$/, '');
}

/** The full address of `path` (which begins with "/api/") on the service. */
export function apiUrl(path: string): string {
  return apiOrigin() + path;
}
