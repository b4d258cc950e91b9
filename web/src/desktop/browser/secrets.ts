// In a browser the session's token is kept by the local service in an HttpOnly, SameSite=Strict
// cookie, which page scripts can neither read nor write. What the page keeps is the session's
// other half, the page secret the service hands out beside the cookie: sent with every request,
// it tells the service the cookie is this page's and not one another loopback port planted.
// Local storage belongs to this origin alone (its port included), and lasts as the cookie does,
// so other tabs of the app and a reload stay signed in.

const KEY = 'fenmor-session-secret';

export function readSecret(): Promise<string | null> {
  return Promise.resolve(window.localStorage.getItem(KEY));
}

export function writeSecret(secret: string): Promise<void> {
  window.localStorage.setItem(KEY, secret);
  return Promise.resolve();
}

export function deleteSecret(): Promise<void> {
  window.localStorage.removeItem(KEY);
  return Promise.resolve();
}
