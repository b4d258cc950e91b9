// The failures every service call can end in. Screens tell them apart by `name` (or with
// `instanceof`), so the names are fixed; the messages are what the user reads.

/** The network call itself failed: no HTTP answer arrived, a time-out included. */
export class OfflineError extends Error {
  override readonly name = 'OfflineError';

  constructor(options?: ErrorOptions) {
    super("Can't reach Fenmor. Check your internet connection.", options);
  }
}

/** The service answered 401: the session is over. */
export class UnauthorizedError extends Error {
  override readonly name = 'UnauthorizedError';

  constructor() {
    super('Not signed in');
  }
}

/**
 * Why writes are refused before they leave the client: the household is view-only, or it has not
 * loaded (yet, or since a failed load), so nobody knows whether it is.
 */
export type ReadOnlyReason = 'viewer' | 'unknown';

const readOnlyMessages: Record<ReadOnlyReason, string> = {
  viewer: 'You have view-only access to this household.',
  unknown: "Your household hasn't loaded yet, so changes can't be saved. Try again in a moment.",
};

/** A mutating request refused locally: the household is view-only, or not loaded. */
export class ReadOnlyError extends Error {
  override readonly name = 'ReadOnlyError';

  constructor(reason: ReadOnlyReason) {
    super(readOnlyMessages[reason]);
  }
}

/** Any other non-success answer; the message comes from the response body. */
export class ApiError extends Error {
  override readonly name = 'ApiError';
  readonly status: number;

  constructor(message: string, status: number) {
    super(message);
    this.status = status;
  }
}

/** A non-success answer of an authentication endpoint, with the body's `code` when it has one. */
export class AuthError extends Error {
  override readonly name = 'AuthError';
  readonly code: string | null;

  constructor(message: string, code: string | null = null) {
    super(message);
    this.code = code;
  }
}

/**
 * The text to show for any failure: an error's own message, else a generic one. A DOMException
 * (an aborted request, a refused clipboard) counts as an error object even where it does not
 * inherit from Error.
 */
export function errorMessage(failure: unknown): string {
  return failure instanceof Error || failure instanceof DOMException
    ? failure.message
    : 'Something went wrong';
}
