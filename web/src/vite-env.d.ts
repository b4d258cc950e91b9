/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Where error reports are posted; empty turns reporting off. */
  readonly VITE_ERROR_REPORTING_ENDPOINT?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
