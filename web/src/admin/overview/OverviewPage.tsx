import { Link } from 'react-router';
import { itemStatus } from '../badges';
import { useLoad } from '../machinery';
import { count, formatDate, formatLongDate, plural } from '../rules';
import type { AdminOverview, UserRow } from '../types';
import { Badge, DataTable, Figure, PageHeader, Person, Relative, type Column } from '../ui';
import '../admin.css';

type Signup = AdminOverview['recentSignups'][number];

const SIGNUP_COLUMNS: Column<Signup>[] = [
  { key: 'user', header: 'User', cell: (u) => <Person name={u.name} email={u.email} /> },
  { key: 'household', header: 'Household', cell: (u) => u.householdName ?? u.household?.name ?? '—' },
  { key: 'invite', header: 'Invite', cell: (u) => u.inviteCode ?? '—' },
  {
    key: 'email',
    header: 'Email',
    cell: (u: UserRow) =>
      u.emailVerified ? <Badge tone="good">Verified</Badge> : <Badge tone="warning">Unverified</Badge>,
  },
  { key: 'joined', header: 'Joined', cell: (u) => <Relative value={u.createdAt} /> },
];

const FUNNEL = [
  ['accepted', 'Accepted'],
  ['pending', 'Pending'],
  ['expired', 'Expired'],
  ['revoked', 'Revoked'],
] as const;

export default function OverviewPage() {
  const overview = useLoad<AdminOverview>('/api/admin/overview');
  const data = overview.data;
  const funnel = data?.funnel;
  const total = funnel ? FUNNEL.reduce((sum, [key]) => sum + funnel[key], 0) : 0;
  const attention = data?.attention ?? [];
  return (
    <div className="admin-page">
      <PageHeader
        title="Overview"
        subtitle={formatLongDate(new Date())}
        actions={
          <>
            <Link className="button" data-kind="secondary" to="/admin/waitlist">
              Invite from waitlist
            </Link>
            <Link className="button" data-kind="primary" to="/admin/invites?new=1">
              Send invite
            </Link>
          </>
        }
        error={overview.error}
      />
      <div className="admin-figures">
        <Figure
          label="Users"
          value={data ? count(data.counts.users) : '—'}
          note={data ? `+${count(data.counts.usersThisWeek)} this week` : ''}
        />
        <Figure
          label="Households"
          value={data ? count(data.counts.households) : '—'}
          note={data ? `+${count(data.counts.householdsThisWeek)} this week` : ''}
        />
        <Figure
          label="Waitlist"
          value={data ? count(data.counts.waitlist) : '—'}
          note={
            data
              ? data.counts.oldestWaitingAt
                ? `Oldest since ${formatDate(data.counts.oldestWaitingAt)}`
                : 'Empty'
              : ''
          }
        />
      </div>
      <section className="admin-card" aria-labelledby="overview-signups">
        <div className="admin-section-head">
          <h2 id="overview-signups">Recent signups</h2>
          <Link to="/admin/users">All users</Link>
        </div>
        <DataTable
          label="Recent signups"
          rows={data?.recentSignups ?? []}
          columns={SIGNUP_COLUMNS}
          empty="No signups yet."
          loaded={data !== null}
        />
      </section>
      <div className="admin-two">
        <section className="admin-card" aria-labelledby="overview-funnel">
          <div className="admin-section-head">
            <h2 id="overview-funnel">Invite funnel</h2>
            <span className="muted">{count(total)} sent · last 30 days</span>
          </div>
          <div className="admin-funnel-bar" aria-hidden="true">
            {funnel &&
              total > 0 &&
              FUNNEL.map(([key]) => (
                <span key={key} data-part={key} style={{ flexGrow: funnel[key] }} />
              ))}
          </div>
          <ul className="admin-legend">
            {FUNNEL.map(([key, label]) => (
              <li key={key}>
                <span className="admin-legend-dot" data-part={key} aria-hidden="true" />
                {label} <strong>{funnel ? count(funnel[key]) : '—'}</strong>
              </li>
            ))}
          </ul>
        </section>
        <section className="admin-card" aria-labelledby="overview-attention">
          <div className="admin-section-head">
            <h2 id="overview-attention">Needs attention</h2>
            {data &&
              (attention.length > 0 ? (
                <Badge tone="bad">{count(attention.length)} open</Badge>
              ) : (
                <Badge tone="good">All clear</Badge>
              ))}
          </div>
          {data && attention.length === 0 && <p className="muted">Nothing needs a look right now.</p>}
          <ul className="admin-attention">
            {attention.map((item, i) =>
              item.kind === 'item' ? (
                <li key={`item-${String(i)}`}>
                  <Link to={`/admin/households?id=${encodeURIComponent(item.householdId)}`}>
                    <span>
                      {item.institutionName}: {itemStatus(item.status).label.toLowerCase()}
                    </span>
                    <span className="muted">
                      {item.householdName} · since {formatDate(item.since)}
                    </span>
                  </Link>
                </li>
              ) : (
                <li key="invites">
                  <Link to="/admin/invites?status=pending">
                    <span>
                      {plural(item.count, 'invite')} expire in 24 hours
                    </span>
                    <span className="muted">Not yet accepted</span>
                  </Link>
                </li>
              ),
            )}
          </ul>
        </section>
      </div>
    </div>
  );
}
