import { describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../test/fakeShell';
import { notify } from './notify';

function stubNotification(permission: NotificationPermission, answer: NotificationPermission) {
  const shown: { title: string; body: string | undefined }[] = [];
  const requestPermission = vi.fn(() => Promise.resolve(answer));
  vi.stubGlobal(
    'Notification',
    class {
      static permission = permission;
      static requestPermission = requestPermission;
      constructor(
        readonly title: string,
        options?: NotificationOptions,
      ) {
        shown.push({ title, body: options?.body });
      }
    },
  );
  return { shown, requestPermission };
}

describe('notify', () => {
  it.each([
    // web view permission, shell says granted, answer to a request, shown, shell asked, requested
    ['default', true, 'denied', true, true, false],
    ['default', false, 'granted', true, true, true],
    ['default', false, 'denied', false, true, true],
    ['granted', false, 'denied', true, false, false],
    ['denied', true, 'granted', true, false, true],
    ['denied', true, 'denied', false, false, true],
    ['denied', true, 'default', false, false, true],
  ] as const)(
    'permission %s, shell %s, request answered %s: shown %s',
    async (permission, shellGranted, answer, shown, askedShell, requested) => {
      const { shell } = installFakeShell({
        'notification.is_permission_granted': () => Promise.resolve(shellGranted),
      });
      const notification = stubNotification(permission, answer);

      await expect(notify('Budget alert', 'Groceries is at 90%')).resolves.toBeUndefined();

      expect(notification.shown).toEqual(
        shown ? [{ title: 'Budget alert', body: 'Groceries is at 90%' }] : [],
      );
      expect(shell.invoke.mock.calls.length > 0).toBe(askedShell);
      expect(notification.requestPermission.mock.calls.length > 0).toBe(requested);
    },
  );
});
