import { describe, expect, it } from 'vitest';
import { pictureFailureMessage, pictureProblem } from './picture';
import { manualKeyOf } from './totp';

describe('chosen picture', () => {
  it.each([
    [{ type: 'image/png', size: 6 * 1024 * 1024 }, 'Choose a picture smaller than 5 MB.'],
    [{ type: 'image/gif', size: 4 * 1024 * 1024 }, 'Choose a JPG, PNG, or WebP picture.'],
    [{ type: '', size: 10 }, 'Choose a JPG, PNG, or WebP picture.'],
    [{ type: 'image/webp', size: 5_242_880 }, null],
    [{ type: 'image/jpeg', size: 1 }, null],
  ])('%o: %s', (file, problem) => {
    expect(pictureProblem(file)).toBe(problem);
  });
});

describe('failed picture call', () => {
  it.each([
    [413, { message: 'Request body is too large.' }, 'Choose a picture smaller than 5 MB.'],
    [415, { message: 'Choose a JPG, PNG, or WebP picture.' }, 'Choose a JPG, PNG, or WebP picture.'],
    [500, null, 'Your picture could not be saved. Please try again.'],
    [400, { message: ['a', 'b'] }, 'Your picture could not be saved. Please try again.'],
  ])('%i %o reads %s', (status, body, message) => {
    expect(pictureFailureMessage(status, body)).toBe(message);
  });
});

describe('manual authenticator key', () => {
  it('is the secret as written in the address, not decoded', () => {
    expect(manualKeyOf('otpauth://totp/Fenmor:a%40b.c?issuer=Fenmor&secret=AB%3DCD&digits=6')).toBe('AB%3DCD');
    expect(manualKeyOf('otpauth://totp/Fenmor:a?secret=JBSWY3DPEHPK3PXP')).toBe('JBSWY3DPEHPK3PXP');
    expect(manualKeyOf('otpauth://totp/Fenmor:a?issuer=Fenmor')).toBeNull();
  });
});
