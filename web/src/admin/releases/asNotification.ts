import type { AppNotification } from '../../notifications/types';
import { releaseSummary } from '../rules';

/** A release as the in-app notification users get: unread, dated at `createdAt`. */
export function releaseNotification(
  release: { title: string; markdown: string; link: string | null },
  createdAt: string,
): AppNotification {
  const title = release.title.trim();
  return {
    id: 'preview',
    kind: 'RELEASE_NOTES',
    title: title === '' ? 'Untitled release' : title,
    body: releaseSummary(release.markdown),
    createdAt,
    readAt: null,
    detail: { markdown: release.markdown, ...(release.link ? { link: release.link } : {}) },
  };
}
