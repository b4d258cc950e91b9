import { RefreshCw } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { Link } from 'react-router';
import { withQuery } from '../../api';
import { Button } from '../../app/ui/Button';
import { itemStatus } from '../badges';
import { useListKeys } from '../keys';
import { useAddressState, useList, useLoad, useSearchText } from '../machinery';
import { actionLabel, AUDIT_ACTIONS, count, formatDate, plural, targetHref, TARGET_TYPES } from '../rules';
import type { AuditEntry, AuditList, SystemHealth } from '../types';
import {
  Badge,
  CopyButton,
  DataTable,
  Figure,
  LoadMore,
  PageHeader,
  Relative,
  SearchField,
  type Column,
} from '../ui';
import '../admin.css';

type Problem = SystemHealth['items']['problems'][number] & { id: string };

/** The least time "Refresh" stays busy, so a quick answer still shows it ran. */
const REFRESH_MIN_MS = 500;

const PROBLEM_COLUMNS: Column<Problem>[] = [
  { key: 'institution', header: 'Institution', cell: (p) => p.institutionName },
  {
    key: 'household',
    header: 'Household',
    cell: (p) => <Link to={`/admin/households?id=${encodeURIComponent(p.householdId)}`}>{p.householdName}</Link>,
  },
  {
    key: 'status',
    header: 'Status',
    cell: (p) => {
      const status = itemStatus(p.status);
      return <Badge tone={status.tone}>{status.label}</Badge>;
    },
  },
  { key: 'since', header: 'Since', cell: (p) => <Relative value={p.since} /> },
  { key: 'consent', header: 'Consent ends', cell: (p) => formatDate(p.consentExpiresAt) },
];

const AUDIT_COLUMNS: Column<AuditEntry>[] = [
  { key: 'action', header: 'Action', cell: (e) => actionLabel(e.action) },
  {
    key: 'target',
    header: 'Target',
    cell: (e) => {
      const href = targetHref(e.targetType, e.targetId);
      const type = `${e.targetType.toLowerCase()} · `;
      return (
        <span className="admin-code">
          {href ? <Link to={href}>{type}</Link> : type}
          <code>{e.targetId}</code>
          <CopyButton value={e.targetId} what="target ID" />
        </span>
      );
    },
  },
  { key: 'admin', header: 'Admin', cell: (e) => e.admin?.email ?? 'Removed admin' },
  { key: 'when', header: 'When', cell: (e) => <Relative value={e.createdAt} /> },
];

function ServiceLine({ name, healthy, children }: { name: string; healthy: boolean; children: React.ReactNode }) {
  return (
    <li className="admin-service">
      <span className="admin-dot" data-healthy={healthy ? '' : undefined} role="img" aria-label={healthy ? 'Healthy' : 'Needs a look'} />
      <div>
        <p className="admin-action-title">{name}</p>
        <p className="muted">{children}</p>
      </div>
    </li>
  );
}

export default function SystemPage() {
  const address = useAddressState();
  const action = (AUDIT_ACTIONS as readonly string[]).includes(address.get('action')) ? address.get('action') : '';
  const targetType = (TARGET_TYPES as readonly string[]).includes(address.get('targetType'))
    ? address.get('targetType')
    : '';
  const targetId = address.get('targetId');
  const [targetText, setTargetText] = useSearchText(targetId, (text) => {
    address.set({ targetId: text.trim() });
  });
  const system = useLoad<SystemHealth>('/api/admin/system');
  const audit = useList<AuditEntry, AuditList>(withQuery('/api/admin/audit', { action, targetType, targetId }));
  const searchRef = useRef<HTMLInputElement>(null);
  useListKeys({ search: () => searchRef.current });

  const [refreshing, setRefreshing] = useState(false);
  const [refreshStart, setRefreshStart] = useState(0);
  const busy = system.loading || audit.loading;
  useEffect(() => {
    if (!refreshing || busy) return;
    const timer = setTimeout(
      () => {
        setRefreshing(false);
      },
      Math.max(0, refreshStart + REFRESH_MIN_MS - Date.now()),
    );
    return () => {
      clearTimeout(timer);
    };
  }, [refreshing, busy, refreshStart]);

  const data = system.data;
  const services = data?.services;
  const bounces = services?.bounces24h ?? 0;
  return (
    <div className="admin-page">
      <PageHeader
        title="System health"
        actions={
          <Button
            kind="secondary"
            disabled={refreshing}
            onClick={() => {
              setRefreshing(true);
              setRefreshStart(Date.now());
              system.reload();
              audit.reload();
            }}
          >
            <RefreshCw aria-hidden="true" className={refreshing ? 'admin-spin' : undefined} />
            {refreshing ? 'Refreshing…' : 'Refresh'}
          </Button>
        }
        error={system.error ?? audit.error}
      />
      <div className="admin-figures">
        <Figure
          label="Bank connections"
          value={data ? count(data.items.total) : '—'}
          note={data ? `${count(data.items.byStatus.ACTIVE)} active` : ''}
        />
        <Figure label="Login required" value={data ? count(data.items.byStatus.LOGIN_REQUIRED) : '—'} />
        <Figure label="Pending expiration" value={data ? count(data.items.byStatus.PENDING_EXPIRATION) : '—'} />
      </div>
      <div className="admin-two">
        <section className="admin-card" aria-labelledby="system-problems">
          <h2 id="system-problems">Bank connections with problems</h2>
          <DataTable
            label="Bank connections with problems"
            rows={(data?.items.problems ?? []).map((p, i) => ({ ...p, id: `${p.householdId}-${String(i)}` }))}
            columns={PROBLEM_COLUMNS}
            empty="Every bank connection is active."
            loaded={data !== null}
          />
        </section>
        <section className="admin-card" aria-labelledby="system-services">
          <h2 id="system-services">Services</h2>
          {services && (
            <ul className="admin-plain-list">
              <ServiceLine name="Plaid transaction sync" healthy={services.lastSyncAt !== null}>
                Last sync <Relative value={services.lastSyncAt} />
              </ServiceLine>
              <ServiceLine name="Email (Resend)" healthy={bounces === 0}>
                {plural(bounces, 'bounce')} in 24 hours · last event <Relative value={services.lastEmailEventAt} />
              </ServiceLine>
            </ul>
          )}
        </section>
      </div>
      <section className="admin-card" aria-labelledby="system-audit">
        <h2 id="system-audit">Audit log</h2>
        <div className="admin-toolbar">
          <select
            className="input admin-filter"
            aria-label="Action"
            value={action}
            onChange={(event) => {
              address.set({ action: event.target.value });
            }}
          >
            <option value="">All actions</option>
            {AUDIT_ACTIONS.map((a) => (
              <option key={a} value={a}>
                {actionLabel(a)}
              </option>
            ))}
          </select>
          <select
            className="input admin-filter"
            aria-label="Target type"
            value={targetType}
            onChange={(event) => {
              address.set({ targetType: event.target.value });
            }}
          >
            <option value="">All targets</option>
            {TARGET_TYPES.map((t) => (
              <option key={t} value={t}>
                {t.charAt(0) + t.slice(1).toLowerCase()}
              </option>
            ))}
          </select>
          <SearchField ref={searchRef} label="Target ID (exact)" value={targetText} onChange={setTargetText} />
        </div>
        <DataTable
          label="Audit log"
          rows={audit.rows}
          columns={AUDIT_COLUMNS}
          empty="No admin actions yet."
          loaded={audit.data !== null}
        />
        <LoadMore list={audit} />
      </section>
    </div>
  );
}
