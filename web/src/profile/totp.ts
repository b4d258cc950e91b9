/**
 * The `secret` query value of an otpauth address exactly as written in it (not decoded), for
 * typing into an authenticator by hand; null when there is none.
 */
export function manualKeyOf(totpURI: string): string | null {
  const query = /\?([^#]*)/.exec(totpURI)?.[1];
  if (query === undefined) return null;
  for (const pair of query.split('&')) {
    const [name, ...value] = pair.split('=');
    if (name === 'secret' && value.join('=') !== '') return value.join('=');
  }
  return null;
}
