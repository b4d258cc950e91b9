// The local checks of a chosen picture, before any upload.

export const PICTURE_TYPES = ['image/jpeg', 'image/png', 'image/webp'] as const;
export const MAX_PICTURE_BYTES = 5_242_880;

export const PICTURE_TYPE_MESSAGE = 'Choose a JPG, PNG, or WebP picture.';
export const PICTURE_SIZE_MESSAGE = 'Choose a picture smaller than 5 MB.';
export const PICTURE_UNREADABLE_MESSAGE = 'This picture could not be read. Please choose another image.';
export const PICTURE_SAVE_FAILED = 'Your picture could not be saved. Please try again.';

/** Why a chosen file cannot be used, or null when it may go to the editor. */
export function pictureProblem(file: { type: string; size: number }): string | null {
  if (!(PICTURE_TYPES as readonly string[]).includes(file.type)) return PICTURE_TYPE_MESSAGE;
  if (file.size > MAX_PICTURE_BYTES) return PICTURE_SIZE_MESSAGE;
  return null;
}

/** The message of a failed picture call: its status, else the answer's own message. */
export function pictureFailureMessage(status: number, body: unknown): string {
  if (status === 413) return PICTURE_SIZE_MESSAGE;
  const message = typeof body === 'object' && body !== null ? (body as { message?: unknown }).message : undefined;
  return typeof message === 'string' && message !== '' ? message : PICTURE_SAVE_FAILED;
}
