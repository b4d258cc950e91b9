import { randomBytes } from 'node:crypto';
import type { Db } from '../platform/db.js';
import { cropSquare, type Crop, type PictureInfo, type PictureType } from './picture-file.js';

/** The path a stored picture is served at; the user record keeps it as the picture's address. */
export function picturePath(id: string): string {
  return `/api/profile/pictures/${id}`;
}

/** Replaces the user's picture; answers the new picture's path. */
export function savePicture(db: Db, userId: string, bytes: Buffer, info: PictureInfo, crop: Crop, now: number): string {
  const id = randomBytes(16).toString('base64url');
  const square = cropSquare(info.width, info.height, crop);
  const at = new Date(now).toISOString();
  db.transaction(() => {
    db.prepare('DELETE FROM profile_pictures WHERE user_id = ?').run(userId);
    db.prepare(
      `INSERT INTO profile_pictures (id, user_id, content_type, bytes, width, height, crop_left, crop_top, crop_side,
                                     created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    ).run(id, userId, info.type, bytes, info.width, info.height, square.left, square.top, square.side, at);
    db.prepare('UPDATE users SET image = ?, updated_at = ? WHERE id = ?').run(picturePath(id), at, userId);
  })();
  return picturePath(id);
}

/** Removes the user's picture (uploaded or not). */
export function removePicture(db: Db, userId: string, now: number): void {
  db.transaction(() => {
    db.prepare('DELETE FROM profile_pictures WHERE user_id = ?').run(userId);
    db.prepare('UPDATE users SET image = NULL, updated_at = ? WHERE id = ?').run(new Date(now).toISOString(), userId);
  })();
}

export interface StoredPicture {
  type: PictureType;
  bytes: Buffer;
  width: number;
  height: number;
  square: { left: number; top: number; side: number };
}

export function findPicture(db: Db, id: string): StoredPicture | null {
  const row = db
    .prepare(
      'SELECT content_type, bytes, width, height, crop_left, crop_top, crop_side FROM profile_pictures WHERE id = ?',
    )
    .get(id) as
    | {
        content_type: PictureType;
        bytes: Buffer;
        width: number;
        height: number;
        crop_left: number;
        crop_top: number;
        crop_side: number;
      }
    | undefined;
  if (!row) return null;
  return {
    type: row.content_type,
    bytes: row.bytes,
    width: row.width,
    height: row.height,
    square: { left: row.crop_left, top: row.crop_top, side: row.crop_side },
  };
}
