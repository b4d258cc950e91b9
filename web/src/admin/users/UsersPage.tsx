import { Check } from 'lucide-react';
import { useRef } from 'react';
import { withQuery } from '../../api';
import { useListKeys } from '../keys';
import { useAddressState, useList, useSearchText } from '../machinery';
import { useAddressSort } from '../sorting';
import type { UserList, UserRow } from '../types';
import { Badge, DataTable, DateText, LoadMore, PageHeader, Person, Relative, SearchField, type Column } from '../ui';
import { UserDrawer } from './UserDrawer';
import '../admin.css';

const SORTS = ['name', 'createdAt'] as const;

const COLUMNS: Column<UserRow>[] = [
  { key: 'user', header: 'User', sortKey: 'name', cell: (u) => <Person name={u.name} email={u.email} /> },
  { key: 'household', header: 'Household', cell: (u) => u.household?.name ?? '—' },
  { key: 'role', header: 'Role', cell: (u) => u.household?.role.toLowerCase() ?? '—' },
  {
    key: 'email',
    header: 'Email',
    cell: (u) =>
      u.banned ? (
        <Badge tone="bad">Banned</Badge>
      ) : u.emailVerified ? (
        <Badge tone="good">Verified</Badge>
      ) : (
        <Badge tone="warning">Unverified</Badge>
      ),
  },
  {
    key: 'twoFactor',
    header: '2FA',
    cell: (u) =>
      u.twoFactorEnabled ? (
        <Check role="img" aria-label="On" className="admin-yes" />
      ) : (
        <span role="img" aria-label="Off">
          —
        </span>
      ),
  },
  { key: 'active', header: 'Last active', cell: (u) => <Relative value={u.lastActiveAt} /> },
  { key: 'joined', header: 'Joined', sortKey: 'createdAt', cell: (u) => <DateText value={u.createdAt} /> },
];

function YesNoFilter({
  label,
  value,
  onChange,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
}) {
  return (
    <select
      className="input admin-filter"
      aria-label={label}
      value={value}
      onChange={(event) => {
        onChange(event.target.value);
      }}
    >
      <option value="">{label}: All</option>
      <option value="yes">{label}: Yes</option>
      <option value="no">{label}: No</option>
    </select>
  );
}

const yesNo = (value: string) => (value === 'yes' || value === 'no' ? value : '');

export default function UsersPage() {
  const address = useAddressState();
  const q = address.get('q');
  const verified = yesNo(address.get('verified'));
  const twoFactor = yesNo(address.get('twoFactor'));
  const selected = address.get('id') || null;
  const { sort, onSort } = useAddressSort(SORTS, { sort: 'createdAt', dir: 'desc' });
  const [search, setSearch] = useSearchText(q, (text) => {
    address.set({ q: text });
  });
  const list = useList<UserRow, UserList>(
    withQuery('/api/admin/users', { q, verified, twoFactor, sort: sort.sort, dir: sort.dir }),
  );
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
        <PageHeader title="Users" subtitle="Every account, across all households." error={list.error} />
        <div className="admin-toolbar">
          <SearchField ref={searchRef} label="Search name, email or user ID" value={search} onChange={setSearch} />
          <YesNoFilter
            label="Verified"
            value={verified}
            onChange={(value) => {
              address.set({ verified: value });
            }}
          />
          <YesNoFilter
            label="2FA"
            value={twoFactor}
            onChange={(value) => {
              address.set({ twoFactor: value });
            }}
          />
        </div>
        <DataTable
          label="Users"
          rows={list.rows}
          columns={COLUMNS}
          empty="No users match."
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
      <UserDrawer
        userId={selected}
        onClose={() => {
          select(null);
        }}
        onChanged={list.reload}
      />
    </div>
  );
}
