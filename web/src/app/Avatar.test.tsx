import { fireEvent, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { Avatar } from './Avatar';
import { avatarInitials } from './avatarInitials';

describe('avatarInitials', () => {
  it.each([
    ['Dana Demo', 'demo@fenmor.local', 'DD'],
    ['  mary   ann  van der berg ', 'x@y.z', 'MB'],
    ['Cher', 'c@y.z', 'CH'],
    ['j', 'jo@y.z', 'J'],
    ['', 'zoe@fenmor.local', 'ZO'],
    ['   ', 'al@x.io', 'AL'],
    [null, 'bo@x.io', 'BO'],
    ['émile zola', 'e@x.io', 'ÉZ'],
    ['😀 Smile', 's@x.io', '😀S'],
  ])('%j with %s gives %s', (name, email, initials) => {
    expect(avatarInitials(name, email)).toBe(initials);
  });
});

describe('Avatar', () => {
  const person = { name: 'Dana Demo', email: 'demo@fenmor.local' };

  it('shows the picture until it fails, and never tries that address again', () => {
    const first = render(<Avatar user={{ ...person, image: 'https://pics.test/broken.png' }} />);
    const img = first.container.querySelector('img');
    expect(img).toHaveAttribute('src', 'https://pics.test/broken.png');
    expect(first.container).not.toHaveTextContent('DD');

    fireEvent.error(img as HTMLImageElement);
    expect(first.container.querySelector('img')).toBeNull();
    expect(first.container).toHaveTextContent('DD');
    first.unmount();

    // A new Avatar for the same address goes straight to initials; another address is tried.
    const again = render(<Avatar user={{ ...person, image: 'https://pics.test/broken.png' }} />);
    expect(again.container.querySelector('img')).toBeNull();
    again.rerender(<Avatar user={{ ...person, image: 'https://pics.test/new.png' }} />);
    expect(again.container.querySelector('img')).toHaveAttribute(
      'src',
      'https://pics.test/new.png',
    );
  });
});
