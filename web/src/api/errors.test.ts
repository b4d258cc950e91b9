import { describe, expect, it } from 'vitest';
import {
  ApiError,
  AuthError,
  errorMessage,
  OfflineError,
  ReadOnlyError,
  UnauthorizedError,
} from './errors';

describe('error kinds', () => {
  it.each([
    [new OfflineError(), 'OfflineError', "Can't reach Fenmor. Check your internet connection."],
    [new UnauthorizedError(), 'UnauthorizedError', 'Not signed in'],
    [new ReadOnlyError('viewer'), 'ReadOnlyError', 'You have view-only access to this household.'],
    [new ApiError('Budget not found', 404), 'ApiError', 'Budget not found'],
    [new AuthError('Invalid code', 'INVALID_CODE'), 'AuthError', 'Invalid code'],
  ])('%s has its name and message', (error, name, message) => {
    expect(error).toBeInstanceOf(Error);
    expect(error.name).toBe(name);
    expect(error.message).toBe(message);
    expect(String(error)).toBe(`${name}: ${message}`);
  });

  it('carry their extra fields', () => {
    expect(new ApiError('HTTP 500', 500).status).toBe(500);
    expect(new AuthError('Locked', 'LOCKED').code).toBe('LOCKED');
    expect(new AuthError('Something went wrong (502)').code).toBeNull();
    const cause = new TypeError('Failed to fetch');
    expect(new OfflineError({ cause }).cause).toBe(cause);
  });

  it('are told apart with instanceof', () => {
    const failure: unknown = new ApiError('Forbidden', 403);
    expect(failure instanceof ApiError && failure.status).toBe(403);
    expect(failure).not.toBeInstanceOf(AuthError);
  });
});

describe('errorMessage', () => {
  it.each([
    [new ApiError('Name is taken', 409), 'Name is taken'],
    [new TypeError('Unexpected end of JSON input'), 'Unexpected end of JSON input'],
    [new DOMException('The operation was aborted.', 'AbortError'), 'The operation was aborted.'],
    ['keyring locked', 'Something went wrong'],
    [{ message: 'not an error object' }, 'Something went wrong'],
    [undefined, 'Something went wrong'],
    [null, 'Something went wrong'],
  ])('of %o is %j', (failure, text) => {
    expect(errorMessage(failure)).toBe(text);
  });
});
