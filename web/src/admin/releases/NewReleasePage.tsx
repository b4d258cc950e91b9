import { Send } from 'lucide-react';
import { useEffect, useId, useMemo, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { errorMessage } from '../../api';
import { Button } from '../../app/ui/Button';
import { ConfirmDialog } from '../../app/ui/ConfirmDialog';
import { useToast } from '../../app/ui/Toast';
import { NotificationContent } from '../../notifications/NotificationContent';
import { NotificationRow } from '../../notifications/NotificationRow';
import { publishRelease, releaseAudience } from '../api';
import { useLoad } from '../machinery';
import { count, defaultVersion, readDraft, writeDraft, type ReleaseDraft } from '../rules';
import type { ReleaseList } from '../types';
import { PageHeader } from '../ui';
import { releaseNotification } from './asNotification';
import { useAudience } from './useAudience';
import '../admin.css';

function TextField({
  label,
  hint,
  children,
}: {
  label: string;
  hint: ReactNode;
  children: (ids: { id: string; hintId: string }) => ReactNode;
}) {
  const id = useId();
  const hintId = `${id}-hint`;
  return (
    <div className="field">
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      {children({ id, hintId })}
      <p className="admin-hint" id={hintId}>
        {hint}
      </p>
    </div>
  );
}

const figure = (value: number | undefined) => (value === undefined ? '—' : count(value));

export default function NewReleasePage() {
  const navigate = useNavigate();
  const toast = useToast();
  const [draft, setDraft] = useState<ReleaseDraft>(() => readDraft());
  const releases = useLoad<ReleaseList>('/api/admin/releases');
  const [versionChecked, setVersionChecked] = useState(false);
  const [asking, setAsking] = useState(false);
  const [publishing, setPublishing] = useState(false);
  const [now] = useState(() => new Date().toISOString());

  const change = (patch: Partial<ReleaseDraft>) => {
    setDraft((current) => ({ ...current, ...patch }));
  };

  // Once the releases are known, a draft without a version gets the day's first free one (once
  // a visit).
  if (releases.data && !versionChecked) {
    setVersionChecked(true);
    if (draft.version === '') {
      setDraft({ ...draft, version: defaultVersion(new Date(), releases.data.rows.map((r) => r.version)) });
    }
  }
  // Every change is kept; opening the page alone stores nothing.
  const [opened] = useState(draft);
  useEffect(() => {
    if (draft !== opened) writeDraft(draft);
  }, [draft, opened]);

  const { audience, loading } = useAudience(draft.version, releaseAudience);
  const version = draft.version.trim();
  const reach = audience ? audience.users - audience.held : null;
  const ready =
    version !== '' && draft.title.trim() !== '' && draft.markdown.trim() !== '' && audience !== null && !publishing;

  const notification = useMemo(
    () => releaseNotification({ ...draft, link: draft.link.trim() || null }, now),
    [draft, now],
  );
  const blank = draft.markdown.trim() === '';

  const publish = () => {
    setPublishing(true);
    publishRelease(draft)
      .then(
        (answer) => {
          writeDraft(null);
          toast.success(`Published to ${count(answer.inserted)} users`);
          void navigate('/admin/releases');
        },
        (failure: unknown) => {
          toast.error(errorMessage(failure));
        },
      )
      .finally(() => {
        setPublishing(false);
        setAsking(false);
      });
  };

  return (
    <div className="admin-page">
      <PageHeader
        eyebrow="Releases › New"
        title={version || 'New release'}
        subtitle="Draft is kept in this browser until you publish."
        actions={
          <Button
            kind="secondary"
            onClick={() => {
              writeDraft(null);
              void navigate('/admin/releases');
            }}
          >
            Discard
          </Button>
        }
        error={releases.error}
      />
      <div className="admin-release-editor">
        <form
          className="admin-form"
          onSubmit={(event) => {
            event.preventDefault();
            if (ready) setAsking(true);
          }}
        >
          <TextField label="Version" hint="Used once. Publishing the same version again adds nothing.">
            {({ id, hintId }) => (
              <input
                id={id}
                aria-describedby={hintId}
                className="input"
                value={draft.version}
                onChange={(event) => {
                  change({ version: event.target.value });
                }}
              />
            )}
          </TextField>
          <TextField label="Title" hint="Shows as the inbox row and the email subject.">
            {({ id, hintId }) => (
              <input
                id={id}
                aria-describedby={hintId}
                className="input"
                value={draft.title}
                onChange={(event) => {
                  change({ title: event.target.value });
                }}
              />
            )}
          </TextField>
          <TextField label="Notes" hint="Markdown · headings, lists, bold, links">
            {({ id, hintId }) => (
              <textarea
                id={id}
                aria-describedby={hintId}
                className="input admin-notes"
                rows={16}
                value={draft.markdown}
                onChange={(event) => {
                  change({ markdown: event.target.value });
                }}
              />
            )}
          </TextField>
          <TextField
            label="Link (optional)"
            hint='Adds an "Open link" button to the panel and makes the email button go there.'
          >
            {({ id, hintId }) => (
              <input
                id={id}
                aria-describedby={hintId}
                className="input"
                type="url"
                placeholder="https://"
                value={draft.link}
                onChange={(event) => {
                  change({ link: event.target.value });
                }}
              />
            )}
          </TextField>
          <div className="admin-audience" aria-live="polite">
            <p>
              <strong>{loading ? '—' : figure(audience?.users)}</strong> users get it in-app
            </p>
            <p>
              <strong>{loading ? '—' : figure(audience?.emails)}</strong> also get the email
            </p>
            <p>
              <strong>{loading ? '—' : figure(audience?.held)}</strong> already have{' '}
              {version || 'this version'}
            </p>
          </div>
          <Button kind="primary" type="submit" disabled={!ready}>
            <Send aria-hidden="true" />
            {reach === null ? 'Publish' : `Publish to ${count(reach)} users`}
          </Button>
        </form>
        <section className="admin-preview" aria-labelledby="release-preview">
          <h2 id="release-preview" className="admin-preview-title">
            What users see
          </h2>
          <div className="admin-preview-panel notification-drawer">
            <NotificationContent
              notification={notification}
              {...(blank ? { empty: <p className="admin-preview-empty">Nothing to preview yet.</p> } : {})}
            />
          </div>
          <div className="admin-preview-row" inert>
            <NotificationRow notification={notification} timePlacement="right" onOpen={() => undefined} />
          </div>
          <p className="admin-hint">Inbox row. The summary is the first paragraph, cut at 140 characters.</p>
        </section>
      </div>
      {asking && audience && reach !== null && (
        <ConfirmDialog
          title={`Publish ${version} to ${count(reach)} users?`}
          body={`${count(audience.emails)} of them also get an email. Users who already have this version are skipped.`}
          confirmLabel="Publish release"
          busy={publishing}
          onCancel={() => {
            setAsking(false);
          }}
          onConfirm={publish}
        />
      )}
    </div>
  );
}
