import { Trash2 } from 'lucide-react';
import { useRef, useState } from 'react';
import { errorMessage, withQuery } from '../../api';
import { Button } from '../../app/ui/Button';
import { useToast } from '../../app/ui/Toast';
import { inviteFromWaitlist, removeFromWaitlist } from '../api';
import { useListKeys } from '../keys';
import { useAddressState, useList, useSearchText } from '../machinery';
import { count, daysSince, formatDate, inviteNextIds, inviteOutcome } from '../rules';
import type { WaitlistEntry, WaitlistList } from '../types';
import {
  Badge,
  DataTable,
  DateText,
  Figure,
  LoadMore,
  PageHeader,
  Relative,
  SearchField,
  Tabs,
  useConfirm,
  type Column,
} from '../ui';
import '../admin.css';

const days = (when: string | null | undefined) => {
  const d = daysSince(when);
  return d === null ? '—' : `${String(d)} days`;
};

export default function WaitlistPage() {
  const toast = useToast();
  const address = useAddressState();
  const status = address.get('status') === 'invited' ? 'invited' : '';
  const q = address.get('q');
  const [search, setSearch] = useSearchText(q, (text) => {
    address.set({ q: text });
  });
  const list = useList<WaitlistEntry, WaitlistList>(withQuery('/api/admin/waitlist', { status, q }));
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [inviting, setInviting] = useState(false);
  const searchRef = useRef<HTMLInputElement>(null);
  const { dialog, confirm } = useConfirm();
  useListKeys({ search: () => searchRef.current });

  const invite = (ids: string[]) => {
    setInviting(true);
    inviteFromWaitlist(ids)
      .then(
        (answer) => {
          const outcome = inviteOutcome(answer);
          if (outcome.success) toast.success(outcome.success);
          if (outcome.error) toast.error(outcome.error);
        },
        (failure: unknown) => {
          toast.error(errorMessage(failure));
        },
      )
      .finally(() => {
        setInviting(false);
        setSelected(new Set());
        list.reload();
      });
  };

  const data = list.data;
  const waiting = status === '';
  const nextIds = inviteNextIds(list.rows);

  const toggle = (id: string) => {
    setSelected((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  };

  const waitingColumns: Column<WaitlistEntry>[] = [
    {
      key: 'email',
      header: 'Email',
      cell: (w) => (
        <label className="admin-check">
          <input
            type="checkbox"
            aria-label={`Select ${w.email}`}
            checked={selected.has(w.id)}
            onChange={() => {
              toggle(w.id);
            }}
          />
          <span>{w.email}</span>
        </label>
      ),
    },
    { key: 'joined', header: 'Joined', cell: (w) => <DateText value={w.createdAt} /> },
    { key: 'waiting', header: 'Waiting', cell: (w) => days(w.createdAt) },
    {
      key: 'actions',
      header: <span className="visually-hidden">Actions</span>,
      className: 'admin-actions-cell',
      cell: (w) => (
        <span className="admin-row-actions">
          <Button
            kind="secondary"
            disabled={inviting}
            onClick={() => {
              invite([w.id]);
            }}
          >
            Invite
          </Button>
          <button
            type="button"
            className="admin-icon-button"
            aria-label={`Remove ${w.email}`}
            title={`Remove ${w.email}`}
            onClick={() => {
              confirm({
                title: 'Remove from the waitlist?',
                body: `${w.email} will not get an invite.`,
                confirmLabel: 'Remove',
                action: () => removeFromWaitlist(w.id),
                success: 'Removed from the waitlist.',
                after: list.reload,
              });
            }}
          >
            <Trash2 aria-hidden="true" />
          </button>
        </span>
      ),
    },
  ];
  const invitedColumns: Column<WaitlistEntry>[] = [
    { key: 'email', header: 'Email', cell: (w) => w.email },
    { key: 'joined', header: 'Joined', cell: (w) => <DateText value={w.createdAt} /> },
    { key: 'invited', header: 'Invited', cell: (w) => <Relative value={w.invitedAt} /> },
    {
      key: 'signed',
      header: 'Signed up',
      cell: (w) => (w.signedUp ? <Badge tone="good">Yes</Badge> : <Badge tone="neutral">Not yet</Badge>),
    },
  ];

  return (
    <div className="admin-page">
      <PageHeader
        title="Waitlist"
        subtitle="People who asked for access on the marketing site. Oldest first."
        actions={
          waiting &&
          list.rows.length > 0 && (
            <Button
              kind="primary"
              disabled={inviting}
              onClick={() => {
                invite(nextIds);
              }}
            >
              Invite next {nextIds.length}
            </Button>
          )
        }
        error={list.error}
      />
      <div className="admin-figures">
        <Figure label="Waiting" value={data ? count(data.counts.waiting) : '—'} />
        <Figure
          label="Oldest entry"
          value={data?.oldestWaitingAt ? days(data.oldestWaitingAt) : '—'}
          note={data?.oldestWaitingAt ? formatDate(data.oldestWaitingAt) : ''}
        />
        <Figure
          label="Invited from waitlist"
          value={data ? count(data.counts.invited) : '—'}
          note={data ? `${count(data.counts.signedUp)} signed up` : ''}
        />
      </div>
      <div className="admin-toolbar">
        <Tabs
          label="Waitlist view"
          value={status}
          onChange={(value) => {
            setSelected(new Set());
            address.set({ status: value });
          }}
          tabs={[
            { value: '', label: 'Waiting', count: data?.counts.waiting ?? null },
            { value: 'invited', label: 'Invited', count: data?.counts.invited ?? null },
          ]}
        />
        <SearchField ref={searchRef} label="Search email" value={search} onChange={setSearch} />
      </div>
      {waiting && selected.size > 0 && (
        <div className="admin-selection" role="region" aria-label="Selection">
          <strong>{selected.size} selected</strong>
          <span className="muted">Each gets a 7-day signup code by email.</span>
          <Button
            kind="quiet"
            onClick={() => {
              setSelected(new Set());
            }}
          >
            Clear
          </Button>
          <Button
            kind="primary"
            disabled={inviting}
            onClick={() => {
              invite([...selected]);
            }}
          >
            Invite {selected.size}
          </Button>
        </div>
      )}
      <DataTable
        label={waiting ? 'Waiting' : 'Invited'}
        rows={list.rows}
        columns={waiting ? waitingColumns : invitedColumns}
        empty={waiting ? 'Nobody is waiting.' : 'Nobody invited yet.'}
        loaded={data !== null}
      />
      <LoadMore list={list} />
      {dialog}
    </div>
  );
}
