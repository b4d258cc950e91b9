import { useEffect } from 'react';
import { Link } from 'react-router';
import { withQuery } from '../api';
import { useLoad } from './machinery';
import { actionLabel } from './rules';
import type { AuditList } from './types';
import { Relative } from './ui';
import './admin.css';

/** The five newest admin actions on a target, with the way to all of them. */
export function RecentActions({
  targetType,
  targetId,
  round,
}: {
  targetType: 'USER' | 'HOUSEHOLD';
  targetId: string;
  /** Changes after every action taken beside it, which reloads the list. */
  round: number;
}) {
  const query = { targetType, targetId };
  const audit = useLoad<AuditList>(withQuery('/api/admin/audit', query));
  const { reload } = audit;
  useEffect(() => {
    if (round > 0) reload();
  }, [round, reload]);
  const rows = audit.data?.rows.slice(0, 5) ?? [];
  return (
    <section className="admin-drawer-section" aria-labelledby={`recent-${targetId}`}>
      <div className="admin-section-head">
        <h3 id={`recent-${targetId}`}>Recent admin actions</h3>
        <Link to={withQuery('/admin/system', query)}>View all</Link>
      </div>
      {audit.error && !audit.data && <p role="alert">{audit.error}</p>}
      {audit.data && rows.length === 0 && <p className="muted">No admin actions yet.</p>}
      <ul className="admin-plain-list">
        {rows.map((entry) => (
          <li key={entry.id}>
            {actionLabel(entry.action)} · {entry.admin?.email ?? 'Removed admin'} ·{' '}
            <Relative value={entry.createdAt} />
          </li>
        ))}
      </ul>
    </section>
  );
}
