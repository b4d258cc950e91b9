// The notifications' answers, as the service sends them.

export type NotificationKind =
  | 'BANK_ATTENTION'
  | 'BUDGET_WARNING'
  | 'BUDGET_EXCEEDED'
  | 'BILL_DUE'
  | 'MEMBER_JOINED'
  | 'RELEASE_NOTES';

export type NotificationGroup = 'bank' | 'budgets' | 'bills' | 'household' | 'product';

export interface AppNotification {
  id: string;
  kind: NotificationKind;
  title: string;
  body: string;
  createdAt: string;
  readAt: string | null;
  detail?: { markdown: string; link?: string };
  href?: string;
}

export interface NotificationList {
  items: AppNotification[];
  unreadCount: number;
  nextCursor: string | null;
  counts: Record<NotificationGroup, number>;
}

export interface PreferenceRow {
  kind: NotificationKind;
  inApp: boolean;
  email: boolean;
}

/** What the live feed sends: a whole notification, or only word that the list changed. */
export type FeedPayload = AppNotification | { title?: undefined };
