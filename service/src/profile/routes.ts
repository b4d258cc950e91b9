import type { FastifyPluginAsync } from 'fastify';
import { requireUser } from '../auth/sessions.js';
import { pictureAddress } from '../auth/users.js';
import { HttpError } from '../platform/errors.js';
import { boundaryOf, parseMultipart } from './multipart.js';
import { framedPictureSvg, parseCrop, readPictureInfo } from './picture-file.js';
import { findPicture, removePicture, savePicture } from './pictures.js';
import { pictureAnswer, pictureParams, tourAnswer, type PictureAnswer, type TourAnswer } from './schemas.js';
import { hasCompletedTour, markTourCompleted } from './tour.js';

/** Largest picture accepted, in bytes (5 MB). */
export const MAX_PICTURE_BYTES = 5 * 1024 * 1024;
/** Room for the form's boundaries, part headers and crop record around the picture. */
const FORM_OVERHEAD_BYTES = 64 * 1024;

export const PICTURE_TOO_LARGE = 'Choose a picture smaller than 5 MB.';
export const PICTURE_UNREADABLE = 'Choose a JPG, PNG, or WebP picture.';

/**
 * The served picture is a document this service wrote; it may embed its own data picture and
 * nothing else, and is never taken for anything but what its content type says.
 */
const PICTURE_HEADERS = {
  'content-type': 'image/svg+xml',
  'x-content-type-options': 'nosniff',
  'content-security-policy': "default-src 'none'; img-src data:; style-src 'unsafe-inline'; sandbox",
  'content-disposition': 'inline; filename="picture.svg"',
  // A picture's address changes with every upload, so what is kept never goes stale.
  'cache-control': 'private, max-age=31536000, immutable',
};

const profile: FastifyPluginAsync = async (app) => {
  const { db } = app;

  // Multipart bodies are read only by the routes of this plugin.
  app.addContentTypeParser('multipart/form-data', { parseAs: 'buffer' }, (_request, body, done) => {
    done(null, body);
  });

  app.get('/api/profile/tour', { schema: { response: { 200: tourAnswer } } }, async (request): Promise<TourAnswer> => {
    const { user } = requireUser(request);
    return { completed: hasCompletedTour(db, user.id) };
  });

  app.post('/api/profile/tour/complete', { schema: { response: { 200: tourAnswer } } }, async (request): Promise<TourAnswer> => {
    const { user } = requireUser(request);
    markTourCompleted(db, user.id, app.now());
    return { completed: true };
  });

  app.post(
    '/api/profile/picture',
    { bodyLimit: MAX_PICTURE_BYTES + FORM_OVERHEAD_BYTES, schema: { response: { 200: pictureAnswer } } },
    async (request): Promise<PictureAnswer> => {
      const { user } = requireUser(request);
      const boundary = boundaryOf(request.headers['content-type']);
      const parts = boundary && Buffer.isBuffer(request.body) ? parseMultipart(request.body, boundary) : null;
      if (!parts) throw new HttpError(400, 'Send the picture as a multipart form.');
      const file = parts.find((part) => part.name === 'picture');
      if (!file || file.body.length === 0) throw new HttpError(400, 'Choose a picture to upload.');
      if (file.body.length > MAX_PICTURE_BYTES) throw new HttpError(413, PICTURE_TOO_LARGE);
      const info = readPictureInfo(file.body);
      if (!info) throw new HttpError(415, PICTURE_UNREADABLE);
      const crop = parseCrop(parts.find((part) => part.name === 'crop')?.body.toString('utf8'));
      if (!crop) throw new HttpError(400, 'The picture framing is not valid.');
      const path = savePicture(db, user.id, Buffer.from(file.body), info, crop, app.now());
      return { image: pictureAddress(path, app.publicOrigin()) };
    },
  );

  app.delete('/api/profile/picture', { schema: { response: { 200: pictureAnswer } } }, async (request): Promise<PictureAnswer> => {
    const { user } = requireUser(request);
    removePicture(db, user.id, app.now());
    return { image: null };
  });

  // Pictures are shown by image elements, which send no token: the random id is what gates them.
  app.get<{ Params: { id: string } }>(
    '/api/profile/pictures/:id',
    { schema: { params: pictureParams } },
    async (request, reply) => {
      const picture = findPicture(db, request.params.id);
      if (!picture) throw new HttpError(404, 'No such picture.');
      return reply
        .headers(PICTURE_HEADERS)
        .send(framedPictureSvg(picture.type, picture.bytes, picture.square, picture.width, picture.height));
    },
  );
};

export default profile;
