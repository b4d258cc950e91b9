// Desktop notifications through the browser's own notification permission.

/** Shows one notification; asks the browser for permission the first time. Refused: nothing. */
export async function notify(title: string, body: string): Promise<void> {
  if (typeof Notification === 'undefined') return;
  let permission = Notification.permission;
  if (permission === 'default') permission = await Notification.requestPermission();
  if (permission !== 'granted') return;
  new Notification(title, { body });
}
