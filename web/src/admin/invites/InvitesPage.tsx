import { Link2, RotateCw, Ban } from 'lucide-react';
import { useRef, useState, type SubmitEvent } from 'react';
import { errorMessage, withQuery } from '../../api';
import { Button } from '../../app/ui/Button';
import { useToast } from '../../app/ui/Toast';
import { resendInvite, revokeInvite, sendInvite } from '../api';
import { INVITE_STATUS } from '../badges';
import { useListKeys } from '../keys';
import { useAddressState, useList, useSearchText } from '../machinery';
import { formatDate } from '../rules';
import type { Invite, InviteList } from '../types';
import {
  Badge,
  CopyButton,
  DataTable,
  Drawer,
  LoadMore,
  PageHeader,
  Person,
  Relative,
  SearchField,
  Tabs,
  useConfirm,
  useRunAction,
  type Column,
} from '../ui';
import '../admin.css';

const STATUSES = ['', 'pending', 'accepted', 'expired', 'revoked'] as const;
type Status = (typeof STATUSES)[number];

function expiresOrUsed(invite: Invite): string {
  if (invite.usedAt) return `Used ${formatDate(invite.usedAt)}`;
  if (invite.status === 'pending') return `Expires ${formatDate(invite.expiresAt)}`;
  return formatDate(invite.expiresAt);
}

function NewInviteForm({ onSent }: { onSent: () => void }) {
  const toast = useToast();
  const [email, setEmail] = useState('');
  const [days, setDays] = useState('7');
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const submit = (event: SubmitEvent<HTMLFormElement>) => {
    event.preventDefault();
    setSending(true);
    setError(null);
    sendInvite(email, Number(days)).then(
      (answer) => {
        toast.success(`Invite ${answer.code} sent to ${answer.email ?? email}.`);
        setEmail('');
        setSending(false);
        onSent();
      },
      (failure: unknown) => {
        setError(errorMessage(failure));
        setSending(false);
      },
    );
  };
  return (
    <form className="admin-form" onSubmit={submit}>
      <h2 className="admin-drawer-title">Send an invite</h2>
      <p className="muted">Creates a one-time code and emails a signup link.</p>
      {error && (
        <p className="admin-alert" role="alert">
          {error}
        </p>
      )}
      <label className="field">
        <span className="field-label">Email</span>
        <input
          className="input"
          type="email"
          required
          value={email}
          onChange={(event) => {
            setEmail(event.target.value);
          }}
        />
      </label>
      <label className="field">
        <span className="field-label">Expires after</span>
        <select
          className="input"
          value={days}
          onChange={(event) => {
            setDays(event.target.value);
          }}
        >
          <option value="7">7 days</option>
          <option value="14">14 days</option>
          <option value="30">30 days</option>
        </select>
      </label>
      <Button kind="primary" type="submit" disabled={sending}>
        Send invite
      </Button>
    </form>
  );
}

export default function InvitesPage() {
  const address = useAddressState();
  const status = (STATUSES as readonly string[]).includes(address.get('status'))
    ? (address.get('status') as Status)
    : '';
  const q = address.get('q');
  const formOpen = address.get('new') === '1';
  const [search, setSearch] = useSearchText(q, (text) => {
    address.set({ q: text });
  });
  const list = useList<Invite, InviteList>(withQuery('/api/admin/invites', { status, q }));
  const searchRef = useRef<HTMLInputElement>(null);
  const { dialog, confirm } = useConfirm();
  const action = useRunAction();
  const closeForm = () => {
    address.set({ new: null });
  };
  useListKeys({
    search: () => searchRef.current,
    ...(formOpen ? { escape: closeForm } : {}),
  });

  const counts = list.data?.counts;
  const countOf = (key: string) => (counts ? (counts as Record<string, number>)[key] ?? 0 : null);
  const all = counts ? Object.values(counts as Record<string, number>).reduce((a, b) => a + b, 0) : null;

  const columns: Column<Invite>[] = [
    { key: 'invitee', header: 'Invitee', cell: (i) => <Person name={i.usedBy} email={i.email} /> },
    {
      key: 'code',
      header: 'Code',
      cell: (i) => (
        <span className="admin-code">
          <code>{i.code}</code>
          <CopyButton value={i.code} what="invite code" />
        </span>
      ),
    },
    {
      key: 'type',
      header: 'Type',
      cell: (i) => (i.kind === 'signup' ? 'Signup' : `Household · ${(i.role ?? '').toLowerCase()}`),
    },
    { key: 'sender', header: 'Sent by', cell: (i) => i.invitedBy ?? 'CLI' },
    { key: 'created', header: 'Created', cell: (i) => <Relative value={i.createdAt} /> },
    { key: 'expires', header: 'Expires / used', cell: expiresOrUsed },
    {
      key: 'status',
      header: 'Status',
      cell: (i) => {
        const badge = INVITE_STATUS[i.status];
        return badge ? <Badge tone={badge.tone}>{badge.label}</Badge> : i.status;
      },
    },
    {
      key: 'actions',
      header: <span className="visually-hidden">Actions</span>,
      className: 'admin-actions-cell',
      cell: (i) => (
        <span className="admin-row-actions">
          <CopyButton value={`${window.location.origin}/signup?invite=${i.code}`} what="invite link" />
          {i.status === 'pending' && i.kind === 'signup' && (
            <button
              type="button"
              className="admin-icon-button"
              aria-label="Resend invite"
              title="Resend invite"
              disabled={action.busy === i.id}
              onClick={() => {
                action.run(i.id, () => resendInvite(i.id), `Invite sent again to ${i.email ?? 'the invitee'}.`, list.reload);
              }}
            >
              <RotateCw aria-hidden="true" />
            </button>
          )}
          {i.status === 'pending' && (
            <button
              type="button"
              className="admin-icon-button"
              aria-label="Revoke invite"
              title="Revoke invite"
              onClick={() => {
                confirm({
                  title: 'Revoke this invite?',
                  body: `The code ${i.code} stops working at once.`,
                  confirmLabel: 'Revoke',
                  action: () => revokeInvite(i.id),
                  success: 'Invite revoked.',
                  after: list.reload,
                });
              }}
            >
              <Ban aria-hidden="true" />
            </button>
          )}
        </span>
      ),
    },
  ];

  return (
    <div className="admin-page admin-with-drawer">
      <div className="admin-page-body">
        <PageHeader
          title="Invites"
          subtitle="Invite codes for new accounts and household members."
          actions={
            <Button
              kind="primary"
              onClick={() => {
                address.set({ new: '1' });
              }}
            >
              <Link2 aria-hidden="true" />
              New invite
            </Button>
          }
          error={list.error}
        />
        <div className="admin-toolbar">
          <Tabs
            label="Invite status"
            value={status}
            onChange={(value) => {
              address.set({ status: value });
            }}
            tabs={[
              { value: '', label: 'All', count: all },
              { value: 'pending', label: 'Pending', count: countOf('pending') },
              { value: 'accepted', label: 'Accepted', count: countOf('accepted') },
              { value: 'expired', label: 'Expired', count: countOf('expired') },
              { value: 'revoked', label: 'Revoked', count: countOf('revoked') },
            ]}
          />
          <SearchField ref={searchRef} label="Search email or code" value={search} onChange={setSearch} />
        </div>
        <DataTable label="Invites" rows={list.rows} columns={columns} empty="No invites match." loaded={list.data !== null} />
        <LoadMore list={list} />
      </div>
      <Drawer open={formOpen} label="Send an invite" kind="form" onClose={closeForm}>
        <NewInviteForm
          onSent={() => {
            closeForm();
            list.reload();
          }}
        />
      </Drawer>
      {dialog}
    </div>
  );
}
