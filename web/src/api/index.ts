// The API client: everything screens need to talk to the finance service.

export {
  ApiError,
  AuthError,
  errorMessage,
  OfflineError,
  ReadOnlyError,
  readOnlyMessage,
  UnauthorizedError,
  type ReadOnlyReason,
} from './errors';
export {
  captureAuthHeaders,
  clearToken,
  clearTokenIfCurrent,
  currentToken,
  loadToken,
  storeToken,
  withAuth,
} from '../desktop/session';
export { apiUrl } from './apiUrl';
export { connectedFetch, isOffline, onOfflineChange, probeHealth } from './connectivity';
export { setReadOnlyReason } from './readOnly';
export { apiRequest, jsonRequest, onAccessRefused } from './request';
export { adminAuthPost, authPost } from './auth';
export { withCursor, withQuery, type QueryValue } from './query';
export { refreshOnReturn } from './refreshOnReturn';
