/** Reads the cookies of a "cookie" request header; the first of equal names wins. */
export function parseCookies(header: string | undefined): Map<string, string> {
  const cookies = new Map<string, string>();
  for (const [name, value] of cookiePairs(header)) if (!cookies.has(name)) cookies.set(name, value);
  return cookies;
}

/**
 * Every value of the cookie `name` in a "cookie" request header, in the order sent (a browser
 * sends one per path and domain it holds the name for).
 */
export function cookieValues(header: string | undefined, name: string): string[] {
  return cookiePairs(header)
    .filter(([each]) => each === name)
    .map(([, value]) => value);
}

function cookiePairs(header: string | undefined): [string, string][] {
  const pairs: [string, string][] = [];
  for (const part of (header ?? '').split(';')) {
    const eq = part.indexOf('=');
    if (eq <= 0) continue;
    const name = part.slice(0, eq).trim();
    let value = part.slice(eq + 1).trim();
    if (value.startsWith('"') && value.endsWith('"') && value.length >= 2)
      value = value.slice(1, -1);
    if (name !== '') pairs.push([name, value]);
  }
  return pairs;
}
export interface CookieOptions {
  path: string;
  /** Absent for a host-only cookie. */
  domain?: string;
  maxAgeSeconds: number;
  expires: Date;
  httpOnly: boolean;
  sameSite: 'Strict' | 'Lax' | 'None';
  secure?: boolean;
}

/** A "set-cookie" header value. `value` must already be cookie-safe (base64url tokens are). */
export function serializeCookie(name: string, value: string, options: CookieOptions): string {
  const parts = [
    `${name}=${value}`,
    `Path=${options.path}`,
    ...(options.domain ? [`Domain=${options.domain}`] : []),
    `Max-Age=${Math.max(0, Math.floor(options.maxAgeSeconds))}`,
    `Expires=${options.expires.toUTCString()}`,
    `SameSite=${options.sameSite}`,
  ];
  if (options.httpOnly) parts.push('HttpOnly');
  if (options.secure) parts.push('Secure');
  return parts.join('; ');
}
