import { RefreshCw } from 'lucide-react';
import { useRef, useState } from 'react';
import { Link } from 'react-router';
import { withQuery } from '../../api';
import { Button } from '../../app/ui/Button';
import { syncHousehold } from '../api';
import { itemStatus } from '../badges';
import { useListKeys } from '../keys';
import { useAddressState, useList, useLoad, useSearchText } from '../machinery';
import { RecentActions } from '../RecentActions';
import { count, formatDate, plural } from '../rules';
import { useAddressSort } from '../sorting';
import type { HouseholdDetail, HouseholdList, HouseholdRow } from '../types';
import {
  Badge,
  CopyButton,
  DataTable,
  DateText,
  Drawer,
  LoadMore,
  PageHeader,
  Person,
  Relative,
  SearchField,
  useRunAction,
  type Column,
} from '../ui';
import '../admin.css';

const SORTS = ['name', 'createdAt'] as const;

const banks = (items: { total: number; failing: number }) =>
  `${count(items.total)}${items.failing > 0 ? ` · ${count(items.failing)} need attention` : ''}`;

const COLUMNS: Column<HouseholdRow>[] = [
  { key: 'household', header: 'Household', sortKey: 'name', cell: (h) => h.name },
  { key: 'owner', header: 'Owner', cell: (h) => <Person name={h.owner?.name} email={h.owner?.email} /> },
  { key: 'banks', header: 'Banks', cell: (h) => banks(h.items) },
  { key: 'created', header: 'Created', sortKey: 'createdAt', cell: (h) => <DateText value={h.createdAt} /> },
];

function HouseholdPanel({ household, round, reload }: { household: HouseholdDetail; round: number; reload: () => void }) {
  const action = useRunAction();
  return (
    <div className="admin-drawer-body">
      <header className="admin-drawer-head">
        <h2 className="admin-drawer-title">{household.name}</h2>
        <p className="muted admin-code">
          Created {formatDate(household.createdAt)} · <code>{household.id}</code>
          <CopyButton value={household.id} what="household ID" />
        </p>
      </header>
      <section className="admin-drawer-section" aria-labelledby={`members-${household.id}`}>
        <h3 id={`members-${household.id}`}>Members</h3>
        <ul className="admin-plain-list">
          {household.memberList.map((member) => (
            <li key={member.userId}>
              <Link to={`/admin/users?id=${encodeURIComponent(member.userId)}`}>{member.name}</Link>{' '}
              <span className="muted">{member.role.toLowerCase()}</span>
            </li>
          ))}
          {household.pendingInvites.map((invite) => (
            <li key={invite.id}>
              {invite.email ?? '—'}{' '}
              <span className="muted">invite pending · expires {formatDate(invite.expiresAt)}</span>
            </li>
          ))}
        </ul>
      </section>
      <section className="admin-drawer-section" aria-labelledby={`banks-${household.id}`}>
        <h3 id={`banks-${household.id}`}>Bank connections</h3>
        {household.itemList.length === 0 && <p className="muted">No bank connections.</p>}
        <ul className="admin-plain-list">
          {household.itemList.map((item) => {
            const status = itemStatus(item.status);
            return (
              <li key={item.id} className="admin-session">
                <div>
                  <p>{item.institutionName}</p>
                  <p className="muted">
                    <Relative value={item.lastSyncedAt} />
                  </p>
                </div>
                <Badge tone={status.tone}>{status.label}</Badge>
              </li>
            );
          })}
        </ul>
        {household.itemList.length > 0 && (
          <Button
            kind="secondary"
            disabled={action.busy === 'sync'}
            onClick={() => {
              action.run(
                'sync',
                () => syncHousehold(household.id),
                (answer) => `Queued a sync for ${plural((answer as { queued: number }).queued, 'bank connection')}.`,
                reload,
              );
            }}
          >
            <RefreshCw aria-hidden="true" />
            Sync all banks
          </Button>
        )}
      </section>
      <RecentActions targetType="HOUSEHOLD" targetId={household.id} round={round} />
    </div>
  );
}

export default function HouseholdsPage() {
  const address = useAddressState();
  const q = address.get('q');
  const selected = address.get('id') || null;
  const { sort, onSort } = useAddressSort(SORTS, { sort: 'createdAt', dir: 'desc' });
  const [search, setSearch] = useSearchText(q, (text) => {
    address.set({ q: text });
  });
  const list = useList<HouseholdRow, HouseholdList>(
    withQuery('/api/admin/households', { q, sort: sort.sort, dir: sort.dir }),
  );
  const detail = useLoad<HouseholdDetail>(
    selected ? `/api/admin/households/${encodeURIComponent(selected)}` : null,
  );
  const [round, setRound] = useState(0);
  // While the drawer slides out it keeps showing what it showed.
  const shown = detail.data && (selected === null || detail.data.id === selected) ? detail.data : null;
  const searchRef = useRef<HTMLInputElement>(null);
  const select = (id: string | null) => {
    address.set({ id });
  };
  useListKeys({
    search: () => searchRef.current,
    rows: { ids: list.rows.map((r) => r.id), selected, select },
    escape: () => {
      select(null);
    },
  });
  return (
    <div className="admin-page admin-with-drawer">
      <div className="admin-page-body">
        <PageHeader title="Households" error={list.error} />
        <div className="admin-toolbar">
          <SearchField ref={searchRef} label="Search household or owner" value={search} onChange={setSearch} />
        </div>
        <DataTable
          label="Households"
          rows={list.rows}
          columns={COLUMNS}
          empty="No households match."
          loaded={list.data !== null}
          selected={selected}
          onOpen={(row) => {
            select(row.id);
          }}
          sort={sort}
          onSort={onSort}
        />
        <LoadMore list={list} />
      </div>
      <Drawer
        open={selected !== null}
        label={shown?.name ?? 'Household'}
        kind="detail"
        onClose={() => {
          select(null);
        }}
      >
        {shown ? (
          <HouseholdPanel
            household={shown}
            round={round}
            reload={() => {
              detail.reload();
              setRound((n) => n + 1);
              list.reload();
            }}
          />
        ) : (
          <p className="admin-drawer-status" role={detail.error ? 'alert' : undefined}>
            {detail.error ?? 'Loading…'}
          </p>
        )}
      </Drawer>
    </div>
  );
}
