/** The address that hands a finished bank link back to the desktop application. */
export const RETURN_ADDRESS = 'fenmor://plaid/complete';

/** Sends the page to the application's own address; the system hands it to the running app. */
export function returnToApp(): void {
  window.location.assign(RETURN_ADDRESS);
}
