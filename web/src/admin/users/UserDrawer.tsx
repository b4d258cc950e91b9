import { useState, type ReactNode } from 'react';
import { Link } from 'react-router';
import { currentToken, errorMessage, storeToken } from '../../api';
import { Button } from '../../app/ui/Button';
import { useToast } from '../../app/ui/Toast';
import { markUnverified, resendVerification, revokeSession, userAction } from '../api';
import { useLoad } from '../machinery';
import { RecentActions } from '../RecentActions';
import { count, formatDate } from '../rules';
import type { UserDetail } from '../types';
import { Badge, CopyButton, Drawer, Relative, useConfirm, useRunAction } from '../ui';
import '../admin.css';

/** Waits until the session token the last answer handed out is in the shell's store. */
async function keepCurrentToken(): Promise<void> {
  const token = currentToken();
  if (token) await storeToken(token);
}

function Detail({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="admin-detail">
      <dt>{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}

function ActionRow({
  title,
  line,
  children,
}: {
  title: string;
  line: string;
  children: ReactNode;
}) {
  return (
    <li className="admin-action-row">
      <div>
        <p className="admin-action-title">{title}</p>
        <p className="muted">{line}</p>
      </div>
      {children}
    </li>
  );
}

function UserPanel({
  user,
  round,
  reload,
  onDeleted,
}: {
  user: UserDetail;
  round: number;
  reload: () => void;
  onDeleted: () => void;
}) {
  const toast = useToast();
  const { dialog, confirm } = useConfirm();
  const action = useRunAction();
  const [viewing, setViewing] = useState(false);
  const email = user.email;
  const ask = (
    question: { title: string; body: string; confirmLabel: string; success: string; confirmText?: string },
    run: () => Promise<unknown>,
    done?: () => void,
  ) => {
    confirm({ ...question, action: run, after: reload, ...(done ? { done } : {}) });
  };
  return (
    <div className="admin-drawer-body">
      <header className="admin-drawer-head">
        <h2 className="admin-drawer-title">{user.name || user.email}</h2>
        <p className="muted">{user.email}</p>
        <p className="admin-badges">
          {user.emailVerified ? <Badge tone="good">Verified</Badge> : <Badge tone="warning">Unverified</Badge>}
          {user.twoFactorEnabled ? <Badge tone="good">2FA on</Badge> : <Badge tone="neutral">2FA off</Badge>}
          {user.banned && <Badge tone="bad">Banned</Badge>}
          {user.role === 'admin' && <Badge tone="info">Admin</Badge>}
        </p>
      </header>
      <dl className="admin-details">
        <Detail label="User ID">
          <span className="admin-code">
            <code>{user.id}</code>
            <CopyButton value={user.id} what="user ID" />
          </span>
        </Detail>
        <Detail label="Joined">{formatDate(user.createdAt)}</Detail>
        <Detail label="Invite used">
          {user.inviteCode ? (
            <span className="admin-code">
              <code>{user.inviteCode}</code>
              <CopyButton value={user.inviteCode} what="invite code" />
            </span>
          ) : (
            '—'
          )}
        </Detail>
        <Detail label="Household">
          {user.household ? (
            <Link to={`/admin/households?id=${encodeURIComponent(user.household.id)}`}>
              {user.household.name} · {user.household.role.toLowerCase()}
            </Link>
          ) : (
            '—'
          )}
        </Detail>
        <Detail label="Bank connections">
          {count(user.items.total)}
          {user.items.failing > 0 && ` · ${count(user.items.failing)} need attention`}
        </Detail>
        <Detail label="Ban reason">{user.banned ? (user.banReason ?? '—') : '—'}</Detail>
      </dl>

      <section className="admin-drawer-section" aria-labelledby={`sessions-${user.id}`}>
        <h3 id={`sessions-${user.id}`}>Sessions</h3>
        {user.sessions.length === 0 && <p className="muted">No active sessions.</p>}
        <ul className="admin-plain-list">
          {user.sessions.map((session) => (
            <li key={session.id} className="admin-session">
              <div>
                <p>{session.userAgent || 'Unknown device'}</p>
                <p className="muted">
                  {session.ipAddress || '—'} · active <Relative value={session.updatedAt} />
                  {session.impersonatedBy && ' · impersonation'}
                </p>
              </div>
              <Button
                kind="secondary"
                disabled={action.busy === session.id}
                onClick={() => {
                  action.run(session.id, () => revokeSession(user.id, session.id), 'Session revoked.', reload);
                }}
              >
                Revoke
              </Button>
            </li>
          ))}
        </ul>
      </section>

      <RecentActions targetType="USER" targetId={user.id} round={round} />

      <section className="admin-drawer-section" aria-labelledby={`actions-${user.id}`}>
        <h3 id={`actions-${user.id}`}>Actions</h3>
        <ul className="admin-plain-list">
          <ActionRow title="View as user" line="Read-only for 15 minutes. Recorded in the audit log.">
            <Button
              kind="secondary"
              disabled={viewing}
              onClick={() => {
                setViewing(true);
                userAction('impersonate-user', user.id)
                  // The page is replaced: the viewing session's token must be kept first.
                  .then(() => keepCurrentToken())
                  .then(
                  () => {
                    window.location.assign('/');
                  },
                  (failure: unknown) => {
                    setViewing(false);
                    toast.error(errorMessage(failure));
                  },
                );
              }}
            >
              View
            </Button>
          </ActionRow>
          {!user.emailVerified && (
            <ActionRow title="Resend verification email" line={`Sends a new link to ${email}.`}>
              <Button
                kind="secondary"
                disabled={action.busy === 'verify'}
                onClick={() => {
                  action.run('verify', () => resendVerification(user.id), 'Verification email sent.', reload);
                }}
              >
                Resend
              </Button>
            </ActionRow>
          )}
          <ActionRow title="Revoke all sessions" line="Signs the user out on every device.">
            <Button
              kind="secondary"
              onClick={() => {
                ask(
                  {
                    title: 'Sign this user out everywhere?',
                    body: `${email} must sign in again on every device.`,
                    confirmLabel: 'Revoke all',
                    success: 'All sessions revoked.',
                  },
                  () => userAction('revoke-user-sessions', user.id),
                );
              }}
            >
              Revoke all
            </Button>
          </ActionRow>
          {user.emailVerified && (
            <ActionRow title="Mark email unverified" line="Also clears all sessions.">
              <Button
                kind="secondary"
                onClick={() => {
                  ask(
                    {
                      title: 'Mark this email unverified?',
                      body: `${email} must verify the address again and is signed out.`,
                      confirmLabel: 'Unverify',
                      success: 'Email marked unverified.',
                    },
                    () => markUnverified(user.id),
                  );
                }}
              >
                Unverify
              </Button>
            </ActionRow>
          )}
          {user.banned ? (
            <ActionRow title="Unban user" line="Lets the user sign in again.">
              <Button
                kind="secondary"
                onClick={() => {
                  ask(
                    {
                      title: 'Unban this user?',
                      body: `${email} can sign in again.`,
                      confirmLabel: 'Unban',
                      success: 'User unbanned.',
                    },
                    () => userAction('unban-user', user.id),
                  );
                }}
              >
                Unban
              </Button>
            </ActionRow>
          ) : (
            <ActionRow title="Ban user" line="Blocks sign-in and ends all sessions.">
              <Button
                kind="secondary"
                onClick={() => {
                  ask(
                    {
                      title: 'Ban this user?',
                      body: `${email} cannot sign in until you unban them.`,
                      confirmLabel: 'Ban',
                      success: 'User banned.',
                    },
                    () => userAction('ban-user', user.id),
                  );
                }}
              >
                Ban
              </Button>
            </ActionRow>
          )}
          <ActionRow title="Delete user" line="Removes the account. A sole owner's household is deleted too.">
            <Button
              kind="danger"
              onClick={() => {
                confirm({
                  title: 'Delete this user?',
                  body: 'This cannot be undone. The user and, for a sole owner, the whole household and its data are deleted.',
                  confirmLabel: 'Delete',
                  confirmText: email,
                  success: 'User deleted.',
                  action: () => userAction('remove-user', user.id),
                  done: onDeleted,
                  after: reload,
                });
              }}
            >
              Delete
            </Button>
          </ActionRow>
        </ul>
      </section>
      {dialog}
    </div>
  );
}

/** The user drawer of the users list; after every action in it, it and the list reload. */
export function UserDrawer({
  userId,
  onClose,
  onChanged,
}: {
  userId: string | null;
  onClose: () => void;
  onChanged: () => void;
}) {
  const detail = useLoad<UserDetail>(userId ? `/api/admin/users/${encodeURIComponent(userId)}` : null);
  const [round, setRound] = useState(0);
  // While the drawer slides out it keeps showing what it showed.
  const shown = detail.data && (userId === null || detail.data.id === userId) ? detail.data : null;
  const reload = () => {
    detail.reload();
    setRound((n) => n + 1);
    onChanged();
  };
  return (
    <Drawer open={userId !== null} label={shown?.name || shown?.email || 'User'} kind="detail" onClose={onClose}>
      {shown ? (
        <UserPanel user={shown} round={round} reload={reload} onDeleted={onClose} />
      ) : (
        <p className="admin-drawer-status" role={detail.error ? 'alert' : undefined}>
          {detail.error ?? 'Loading…'}
        </p>
      )}
    </Drawer>
  );
}
