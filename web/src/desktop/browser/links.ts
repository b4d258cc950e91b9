// Opening addresses outside the app, from a browser tab.

/** Opens a web page in a new tab, or a "mailto:" address with the browser's handler. */
export function openExternal(url: string): Promise<void> {
  if (/^mailto:/i.test(url)) {
    window.location.assign(url);
    return Promise.resolve();
  }
  if (!/^https?:\/\//i.test(url))
    return Promise.reject(new Error(`Not an address to open: ${url}`));
  window.open(url, '_blank', 'noopener,noreferrer');
  return Promise.resolve();
}
