/** Answers of the profile routes. */

export const tourAnswer = {
  type: 'object',
  required: ['completed'],
  additionalProperties: false,
  properties: { completed: { type: 'boolean' } },
} as const;

export const pictureAnswer = {
  type: 'object',
  required: ['image'],
  additionalProperties: false,
  properties: { image: { type: ['string', 'null'] } },
} as const;

export const pictureParams = {
  type: 'object',
  required: ['id'],
  additionalProperties: false,
  properties: { id: { type: 'string', pattern: '^[A-Za-z0-9_-]{22}$' } },
} as const;

export interface TourAnswer {
  completed: boolean;
}

export interface PictureAnswer {
  image: string | null;
}
