// Shared by every screen: the light/dark theme store, the in-memory session and two-factor
// tokens and the headers that carry them. No React here, so it is cheap to evaluate first and
// easy to test.

// Evaluating this module also registers the window's online and offline listeners, so
// connectivity is followed from the moment the page starts.
import '../api/connectivity';
import { sessionTransport } from '../flavour';
import { loadBridge } from './bridge';

export type Theme = 'light' | 'dark';

/** Local-storage key of the chosen theme. */
export const THEME_STORAGE_KEY = 'fenmor-theme';
/** Window event dispatched on every application of a theme; its detail is the theme. */
export const THEME_EVENT = 'fenmor:theme';

function isTheme(value: unknown): value is Theme {
  return value === 'light' || value === 'dark';
}

/** The stored theme, or null when none (or anything else) is stored. */
export function readStoredTheme(): Theme | null {
  try {
    const stored = window.localStorage.getItem(THEME_STORAGE_KEY);
    return isTheme(stored) ? stored : null;
  } catch {
    return null;
  }
}

function systemPrefersDark(): boolean {
  return (
    typeof window.matchMedia === 'function' &&
    window.matchMedia('(prefers-color-scheme: dark)').matches
  );
}

/** The stored theme if any, else the system's colour-scheme preference. */
export function initialTheme(): Theme {
  return readStoredTheme() ?? (systemPrefersDark() ? 'dark' : 'light');
}

/** The theme the page shows now. */
export function currentTheme(): Theme {
  return document.documentElement.getAttribute('data-theme') === 'dark' ? 'dark' : 'light';
}

/** Shows `theme` and announces it; does not store it. */
export function applyTheme(theme: Theme): void {
  document.documentElement.setAttribute('data-theme', theme);
  window.dispatchEvent(new CustomEvent<Theme>(THEME_EVENT, { detail: theme }));
}

/** Switches to the other theme, stores it and returns it. */
export function toggleTheme(): Theme {
  const next: Theme = currentTheme() === 'dark' ? 'light' : 'dark';
  applyTheme(next);
  try {
    window.localStorage.setItem(THEME_STORAGE_KEY, next);
  } catch {
    // Storage may be unavailable; the theme still applies for this page.
  }
  return next;
}

// The session token lives in memory only; the shell's credential store keeps it across runs.
let sessionToken: string | null = null;
// The token of a two-step sign-in in progress; never stored outside this page.
let twoFactorToken: string | null = null;

/** Reads the stored session token from the shell into memory. Any failure leaves no token. */
export async function loadToken(): Promise<void> {
  try {
    const { readSecret } = await loadBridge('secrets');
    sessionToken = await readSecret();
  } catch {
    sessionToken = null;
  }
}

/** The session token held, or null. */
export function currentToken(): string | null {
  return sessionToken;
}

/**
 * Holds `token` (ending any two-step sign-in in progress), then asks the shell to store it; a
 * storage failure is ignored.
 */
export async function storeToken(token: string): Promise<void> {
  sessionToken = token;
  twoFactorToken = null;
  try {
    const { writeSecret } = await loadBridge('secrets');
    await writeSecret(token);
  } catch {
    // The token is held for this run; the next start reads whatever the store has.
  }
}

/** Forgets the token, then asks the shell to clear it; a failure is ignored. */
export async function clearToken(): Promise<void> {
  sessionToken = null;
  try {
    const { deleteSecret } = await loadBridge('secrets');
    await deleteSecret();
  } catch {
    // Signed out for this run regardless.
  }
}

/**
 * `clearToken`, but only while the token held is still `sent`: an answer to a request made with
 * an older token (or none) must not end a session that started since.
 */
export async function clearTokenIfCurrent(sent: string | null): Promise<void> {
  if (sessionToken !== sent) return;
  await clearToken();
}

/**
 * `options` for a request to the service: credentials included unless `options` says otherwise,
 * and the caller's headers plus the bearer token and the two-factor token when they are held.
 */
export function withAuth(options: RequestInit = {}): RequestInit {
  const headers = new Headers(options.headers);
  if (sessionToken !== null) {
    headers.set(sessionTransport.requestHeader, `${sessionTransport.scheme}${sessionToken}`);
  }
  if (twoFactorToken !== null) headers.set('x-two-factor-token', twoFactorToken);
  return { credentials: 'include', ...options, headers };
}

/**
 * Picks up the tokens a response hands out: a two-factor token replaces the one held, and a new
 * session token is stored (without waiting for the shell).
 */
export function captureAuthHeaders(response: Response): void {
  const twoFactor = response.headers.get('set-two-factor-token');
  if (twoFactor !== null) twoFactorToken = twoFactor;
  const token = response.headers.get(sessionTransport.answerHeader);
  if (token) void storeToken(token);
}
