import { authPost, connectedFetch, withAuth } from '../api';
import type { Crop } from './crop';
import { pictureFailureMessage } from './picture';
import type { PictureAnswer, TwoFactorSetup } from './types';

export function rename(name: string): Promise<unknown> {
  return authPost('update-user', { name });
}

export function changePassword(currentPassword: string, newPassword: string): Promise<unknown> {
  return authPost('change-password', { currentPassword, newPassword, revokeOtherSessions: true });
}

export function startTwoFactor(password: string): Promise<TwoFactorSetup> {
  return authPost<TwoFactorSetup>('two-factor/enable', { password });
}

export function confirmTwoFactor(code: string): Promise<unknown> {
  return authPost('two-factor/verify-totp', { code });
}

export function turnOffTwoFactor(password: string): Promise<unknown> {
  return authPost('two-factor/disable', { password });
}

async function pictureCall(options: RequestInit): Promise<string | null> {
  const response = await connectedFetch('/api/profile/picture', withAuth(options));
  let body: unknown = null;
  try {
    body = await response.json();
  } catch {
    // An answer that is not JSON has no message of its own.
  }
  if (!response.ok) throw new Error(pictureFailureMessage(response.status, body));
  return (body as PictureAnswer | null)?.image ?? null;
}

/** Uploads the picture with its framing; answers the new picture's address. */
export function uploadPicture(file: File, crop: Crop): Promise<string | null> {
  const form = new FormData();
  form.append('picture', file);
  form.append('crop', JSON.stringify(crop));
  return pictureCall({ method: 'POST', body: form });
}

export function removePicture(): Promise<string | null> {
  return pictureCall({ method: 'DELETE' });
}
