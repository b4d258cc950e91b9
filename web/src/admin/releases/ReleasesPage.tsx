import { ChevronDown, ChevronRight, Copy, ExternalLink, PanelRight, Plus } from 'lucide-react';
import { lazy, Suspense, useState } from 'react';
import { Link } from 'react-router';
import { Button } from '../../app/ui/Button';
import { useToast } from '../../app/ui/Toast';
import { openExternalUrl } from '../../desktop/bridge';
import { NotesMarkdown } from '../../notifications/NotificationContent';
import { useAddressState, useLoad } from '../machinery';
import { count, formatDate } from '../rules';
import type { Release, ReleaseList } from '../types';
import { DataTable, PageHeader, type Column } from '../ui';
import { releaseNotification } from './asNotification';
import '../admin.css';

const NotificationDrawer = lazy(() => import('../../notifications/NotificationDrawer'));

function ReleaseNotes({ release, onPreview }: { release: Release; onPreview: () => void }) {
  const toast = useToast();
  return (
    <div className="admin-release-notes">
      <div className="markdown">
        <NotesMarkdown markdown={release.markdown} />
      </div>
      <div className="admin-row-actions">
        <Button kind="secondary" onClick={onPreview}>
          <PanelRight aria-hidden="true" />
          Preview panel
        </Button>
        <Button
          kind="secondary"
          onClick={() => {
            navigator.clipboard.writeText(release.markdown).then(
              () => {
                toast.success('Markdown copied');
              },
              () => {
                toast.error('Could not copy the markdown.');
              },
            );
          }}
        >
          <Copy aria-hidden="true" />
          Copy markdown
        </Button>
        {release.link && (
          <Button
            kind="secondary"
            onClick={() => {
              if (release.link) openExternalUrl(release.link);
            }}
          >
            <ExternalLink aria-hidden="true" />
            Open link ↗
          </Button>
        )}
      </div>
    </div>
  );
}

export default function ReleasesPage() {
  const address = useAddressState();
  const expanded = address.get('id') || null;
  const releases = useLoad<ReleaseList>('/api/admin/releases');
  const [preview, setPreview] = useState<Release | null>(null);
  const rows = releases.data?.rows ?? [];
  const columns: Column<Release>[] = [
    {
      key: 'version',
      header: 'Version',
      cell: (r) => (
        <button
          type="button"
          className="admin-row-open"
          aria-expanded={expanded === r.id}
          onClick={() => {
            address.set({ id: expanded === r.id ? null : r.id });
          }}
        >
          {r.version}
        </button>
      ),
    },
    { key: 'title', header: 'Title', cell: (r) => r.title },
    {
      key: 'published',
      header: 'Published',
      cell: (r) => `${formatDate(r.publishedAt)} · ${r.publishedBy ?? '—'}`,
    },
    { key: 'reach', header: 'Reach', cell: (r) => `${count(r.reach)} in-app` },
    {
      key: 'marker',
      header: <span className="visually-hidden">Expanded</span>,
      className: 'admin-open-column',
      cell: (r) => (expanded === r.id ? <ChevronDown aria-hidden="true" /> : <ChevronRight aria-hidden="true" />),
    },
  ];
  return (
    <div className="admin-page">
      <PageHeader
        title="Releases"
        subtitle="Release notes published to every user."
        actions={
          <Link className="button" data-kind="primary" to="/admin/releases/new">
            <Plus aria-hidden="true" />
            New release
          </Link>
        }
        error={releases.error}
      />
      <DataTable
        label="Releases"
        rows={rows}
        columns={columns}
        empty="No releases published yet."
        loaded={releases.data !== null}
        selected={expanded}
        rowExtra={(r) =>
          expanded === r.id ? (
            <ReleaseNotes
              release={r}
              onPreview={() => {
                setPreview(r);
              }}
            />
          ) : null
        }
      />
      {preview && (
        <Suspense fallback={null}>
          <NotificationDrawer
            notification={releaseNotification(preview, preview.publishedAt)}
            onClose={() => {
              setPreview(null);
            }}
          />
        </Suspense>
      )}
    </div>
  );
}
