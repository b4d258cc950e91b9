// In a browser the session is kept by the local service in an HttpOnly, SameSite=Strict cookie,
// which page scripts can neither read nor write: there is no token here to store or hand out.

export function readSecret(): Promise<string | null> {
  return Promise.resolve(null);
}

export function writeSecret(): Promise<void> {
  return Promise.resolve();
}

export function deleteSecret(): Promise<void> {
  return Promise.resolve();
}
