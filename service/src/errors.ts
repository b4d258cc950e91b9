/**
 * An error whose status and message are meant for the client. Route handlers throw it; the
 * error handler answers {"message": ..., "code"?: ...} with its status.
 */
export class HttpError extends Error {
  override name = 'HttpError';
  /** What the answer's `message` holds: one text or a list of texts. */
  readonly messages: string | string[];

  constructor(
    readonly statusCode: number,
    message: string | string[],
    readonly code?: string,
  ) {
    super(Array.isArray(message) ? message.join(' ') : message);
    this.messages = message;
  }
}

export interface ErrorBody {
  message: string | string[];
  code?: string;
}

/**
 * A reason the service cannot start that the person starting it can act on; its message is one
 * line naming what failed and why, and is printed as it stands.
 */
export class StartupError extends Error {
  override name = 'StartupError';
}
