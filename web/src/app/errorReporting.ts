// Error reporting: the root's error handlers and the uncaught failures of the page, in one place.
//
// Reports are sent only when an endpoint is configured (build setting
// VITE_ERROR_REPORTING_ENDPOINT, empty by default). A report is a small JSON record posted with
// fetch; it never carries the session token or request headers.

import type { ErrorInfo } from 'react';
import { currentToken } from '../desktop/session';

export interface ErrorReport {
  environment: string;
  tags: Record<string, string>;
  kind: 'uncaught' | 'caught' | 'recoverable' | 'window-error' | 'unhandled-rejection';
  message: string;
  stack?: string;
  componentStack?: string;
  /** The route, without query or fragment. */
  path: string;
  time: string;
}

interface ReportingOptions {
  endpoint?: string;
  environment?: string;
  tags?: Record<string, string>;
}

interface ReportingState {
  endpoint: string;
  environment: string;
  tags: Record<string, string>;
}

let state: ReportingState | null = null;

const onWindowError = (event: ErrorEvent) => {
  report('window-error', event.error ?? event.message);
};
const onUnhandledRejection = (event: PromiseRejectionEvent) => {
  report('unhandled-rejection', event.reason);
};

/**
 * Starts reporting when an endpoint is configured; otherwise the page reports nothing anywhere
 * and the root's handlers only log. Calling it again replaces the settings.
 */
export function startErrorReporting({
  endpoint = import.meta.env.VITE_ERROR_REPORTING_ENDPOINT ?? '',
  environment = 'desktop',
  tags = { platform: 'desktop' },
}: ReportingOptions = {}): void {
  state = endpoint ? { endpoint, environment, tags } : null;
  window.removeEventListener('error', onWindowError);
  window.removeEventListener('unhandledrejection', onUnhandledRejection);
  if (state) {
    window.addEventListener('error', onWindowError);
    window.addEventListener('unhandledrejection', onUnhandledRejection);
  }
}

function redact(text: string): string {
  const token = currentToken();
  const scrubbed = text.replace(/\bBearer\s+[\w.~+/=-]+/gi, 'Bearer [redacted]');
  return token ? scrubbed.split(token).join('[redacted]') : scrubbed;
}

/** Sends one report when reporting is on; never fails. */
export function report(kind: ErrorReport['kind'], error: unknown, componentStack?: string): void {
  if (!state) return;
  const record: ErrorReport = {
    environment: state.environment,
    tags: state.tags,
    kind,
    message: redact(error instanceof Error ? `${error.name}: ${error.message}` : String(error)),
    path: window.location.pathname,
    time: new Date().toISOString(),
  };
  if (error instanceof Error && error.stack) record.stack = redact(error.stack);
  if (componentStack) record.componentStack = componentStack;
  try {
    fetch(state.endpoint, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify(record),
      credentials: 'omit',
      keepalive: true,
    }).catch(() => undefined);
  } catch {
    // Reporting must never add a failure of its own.
  }
}

function handler(kind: 'uncaught' | 'caught' | 'recoverable') {
  return (error: unknown, info: Pick<ErrorInfo, 'componentStack'>) => {
    console.error(error);
    report(kind, error, info.componentStack ?? undefined);
  };
}

/** The application root's handlers for uncaught, caught and recoverable rendering errors. */
export const rootErrorHandlers = {
  onUncaughtError: handler('uncaught'),
  onCaughtError: handler('caught'),
  onRecoverableError: handler('recoverable'),
};
