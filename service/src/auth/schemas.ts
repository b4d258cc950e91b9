/** Bodies and answers of the signed-in user's own account settings. */

export const okAnswer = {
  type: 'object',
  required: ['status'],
  additionalProperties: false,
  properties: { status: { type: 'boolean' } },
} as const;

export const updateUserBody = {
  type: 'object',
  required: ['name'],
  additionalProperties: false,
  properties: { name: { type: 'string', maxLength: 200 } },
} as const;

export const changePasswordBody = {
  type: 'object',
  required: ['currentPassword', 'newPassword'],
  additionalProperties: false,
  properties: {
    currentPassword: { type: 'string', maxLength: 1024 },
    newPassword: { type: 'string', maxLength: 1024 },
    revokeOtherSessions: { type: 'boolean', default: true },
  },
} as const;

export const passwordBody = {
  type: 'object',
  required: ['password'],
  additionalProperties: false,
  properties: { password: { type: 'string', maxLength: 1024 } },
} as const;

export const twoFactorSetupAnswer = {
  type: 'object',
  required: ['totpURI', 'backupCodes'],
  additionalProperties: false,
  properties: {
    totpURI: { type: 'string' },
    backupCodes: { type: 'array', items: { type: 'string' } },
  },
} as const;

export interface TwoFactorSetupAnswer {
  totpURI: string;
  backupCodes: string[];
}
