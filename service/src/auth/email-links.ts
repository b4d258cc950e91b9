/**
 * Links in e-mails lead to the client's pages. A caller may name the page (a path such as
 * "/reset"), but never another origin: a link built here always starts with the client origin.
 */
export function appLink(clientOrigin: string, page: string, token: string): URL | null {
  // Browsers read a backslash as a slash in web addresses ("/\\host" names another host).
  if (page.includes('\\')) return null;
  const base = new URL(`${clientOrigin}/`);
  let url: URL;
  try {
    url = new URL(page, base);
  } catch {
    return null;
  }
  if (
    url.protocol !== base.protocol ||
    url.host !== base.host ||
    url.username !== '' ||
    url.password !== ''
  )
    return null;
  url.hash = '';
  url.searchParams.set('token', token);
  return url;
}

/** An invite's address on the client's sign-up page, with the code filled in. */
export function signUpLink(clientOrigin: string, code: string): string {
  const url = new URL('/signup', `${clientOrigin}/`);
  url.searchParams.set('invite', code);
  return url.href;
}
