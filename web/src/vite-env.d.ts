/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Where error reports are posted; empty turns reporting off. */
  readonly VITE_ERROR_REPORTING_ENDPOINT?: string;
  /** Origin of the finance service's API, e.g. "http://127.0.0.1:8787" (the local service). */
  readonly VITE_API_ORIGIN?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
