// The bank-link flow: link tokens, the link session, its controller, the waiting banner and the
// completion page's route element.

export {
  requestLinkSessionStatus,
  requestNewLinkToken,
  requestRelinkToken,
  type LinkSessionStatus,
  type LinkTokenAnswer,
} from './api';
export {
  POLL_PAUSE_MS,
  SESSION_LIMIT_MS,
  startLinkSession,
  type LinkOutcome,
  type LinkSession,
  type LinkSessionDeps,
  type LinkTimers,
} from './linkSession';
export {
  useLinkController,
  type LinkController,
  type LinkControllerOptions,
} from './useLinkController';
export { LinkWaitingBanner } from './LinkWaitingBanner';
export { PlaidCompleteRoute } from './PlaidCompleteRoute';
