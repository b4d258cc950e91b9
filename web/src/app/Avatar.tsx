import { useState } from 'react';
import { avatarInitials } from './avatarInitials';

/** Picture addresses that failed to load in this page; they are not tried again. */
const failedImages = new Set<string>();

export interface AvatarPerson {
  name: string;
  email: string;
  image?: string | null;
}

export interface AvatarProps {
  user: AvatarPerson;
  /** Diameter in pixels. */
  size?: number;
  className?: string;
}

/**
 * A person's picture, or their initials when there is none or it failed to load. Decorative: the
 * control around it carries the accessible name.
 */
export function Avatar({ user, size = 28, className }: AvatarProps) {
  const [, setFailures] = useState(0);
  const image = user.image && !failedImages.has(user.image) ? user.image : null;
  return (
    <span
      className={className ? `avatar ${className}` : 'avatar'}
      style={{ width: size, height: size, fontSize: Math.round(size * 0.4) }}
      aria-hidden="true"
    >
      {image ? (
        <img
          key={image}
          className="avatar-image"
          src={image}
          alt=""
          draggable={false}
          onError={() => {
            failedImages.add(image);
            setFailures((n) => n + 1);
          }}
        />
      ) : (
        <span className="avatar-initials">{avatarInitials(user.name, user.email)}</span>
      )}
    </span>
  );
}
