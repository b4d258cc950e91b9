// Sign-in and account entry: the standalone screens and the session state.

export { LoginPage } from './LoginPage';
export { SignupPage } from './SignupPage';
export { VerifyPage } from './VerifyPage';
export { ResetPage } from './ResetPage';
export { PasswordInput, type PasswordInputProps } from './PasswordInput';
export { PasswordChecklist, StrengthMeter } from './PasswordStrength';
export { useStrength } from './useStrength';
export {
  MIN_PASSWORD_LENGTH,
  REQUIRED_SCORE,
  strengthHoldsBack,
  type StrengthResult,
} from './strength';
export { SessionProvider, useSession } from './SessionProvider';
export { signOut } from './signOut';
export {
  getSession,
  SessionStore,
  SESSION_CHECK_TIMEOUT_MS,
  type SessionState,
  type SessionStatus,
  type SessionUser,
} from './session';
