// The admin answers, as the service defines them beside its routes.

export type {
  AdminHouseholdRow as HouseholdRow,
  AdminInvite as Invite,
  AdminUserRow as UserRow,
  AuditEntry,
  AuditList,
  HouseholdDetail,
  HouseholdList,
  InviteList,
  Overview as AdminOverview,
  PublishAnswer as ReleasePublished,
  Release,
  ReleaseAudience,
  ReleaseList,
  SyncAnswer as SyncQueued,
  SystemHealth,
  UserDetail,
  UserList,
  WaitlistEntry,
  WaitlistInviteAnswer as WaitlistInvited,
  WaitlistList,
} from '@service/admin/schemas';
