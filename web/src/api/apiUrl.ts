// Where the finance service is reached. The origin is a build setting (VITE_API_ORIGIN); every
// path the client asks for begins with "/api/". End-to-end tests, which start the service on a
// free port, put its origin on window.__FENMOR_API_ORIGIN__ before the client loads.

const DEFAULT_API_ORIGIN = 'http://127.0.0.1:8787';

declare global {
  interface Window {
    __FENMOR_API_ORIGIN__?: string;
  }
}

/** The service's origin, without a trailing slash. */
function apiOrigin(): string {
  const configured =
    (typeof window === 'undefined' ? undefined : window.__FENMOR_API_ORIGIN__) ??
    import.meta.env.VITE_API_ORIGIN?.trim();
  return (configured || DEFAULT_API_ORIGIN).replace(/\/+$/, '');
}

/** The full address of `path` (which begins with "/api/") on the service. */
export function apiUrl(path: string): string {
  return apiOrigin() + path;
}
