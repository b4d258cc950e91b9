// Schemas every domain's routes share.

/** A record's id in a path or a body. */
export const ID = { type: 'string', minLength: 1, maxLength: 100 } as const;

/** The params of a route whose path ends in one record's `:id`. */
export const idParams = { type: 'object', required: ['id'], properties: { id: ID } } as const;
