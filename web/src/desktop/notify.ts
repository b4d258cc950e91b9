// Desktop notifications through the web view's notification interface.

import { BuiltinCommand, invoke } from './transport';

async function permissionGranted(): Promise<boolean> {
  // The web view reads "default" for a moment while the page starts; the shell knows already.
  if (Notification.permission === 'default') {
    return (await invoke(BuiltinCommand.notificationIsPermissionGranted)) === true;
  }
  return Notification.permission === 'granted';
}

/** Shows one desktop notification. Does nothing, silently, when permission is refused. */
export async function notify(title: string, body: string): Promise<void> {
  if (typeof Notification === 'undefined') return;
  if (!(await permissionGranted()) && (await Notification.requestPermission()) !== 'granted') {
    return;
  }
  new Notification(title, { body });
}
