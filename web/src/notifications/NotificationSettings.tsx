import { Fragment, useCallback, useEffect, useState } from 'react';
import { errorMessage } from '../api';
import { LoadError } from '../app/ui/LoadError';
import { useAction } from '../app/ui/useAction';
import { loadPreferences, savePreferences } from './api';
import { KIND_INFO, PREFERENCE_SECTIONS } from './kinds';
import type { NotificationKind, PreferenceRow } from './types';
import './notifications.css';

/** A switch named by its column and row. */
function Switch({ label, checked, disabled, onChange }: { label: string; checked: boolean; disabled: boolean; onChange: (on: boolean) => void }) {
  return (
    <button
      type="button"
      role="switch"
      className="switch"
      aria-label={label}
      aria-checked={checked}
      disabled={disabled}
      onClick={() => {
        onChange(!checked);
      }}
    >
      <span className="switch-thumb" aria-hidden="true" />
    </button>
  );
}

/** Per kind of notification: in the app, by e-mail. */
export default function NotificationSettings() {
  const { run } = useAction();
  const [rows, setRows] = useState<PreferenceRow[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const fetchRows = useCallback(() => {
    loadPreferences().then(
      (answer) => {
        setRows(answer.rows);
      },
      (failure: unknown) => {
        setError(errorMessage(failure));
      },
    );
  }, []);
  useEffect(fetchRows, [fetchRows]);
  const retry = () => {
    setError(null);
    fetchRows();
  };

  const change = async (kind: NotificationKind, field: 'inApp' | 'email', on: boolean) => {
    if (!rows) return;
    const before = rows;
    const next = rows.map((row) => (row.kind === kind ? { ...row, [field]: on } : row));
    setRows(next);
    const result = await run(() => savePreferences(next), 'Notification settings saved', { busy: setSaving });
    setRows(result.ok ? result.value.rows : before);
  };

  return (
    <section className="notification-settings" aria-labelledby="notification-settings-title">
      <h2 id="notification-settings-title" className="visually-hidden">
        Notification settings
      </h2>
      {error !== null && <LoadError title="Couldn't load notification settings." message={error} onRetry={retry} />}
      <table className="notification-settings-table">
        <thead>
          <tr>
            <th scope="col">Notify me when</th>
            <th scope="col">In-app</th>
            <th scope="col">Email</th>
          </tr>
        </thead>
        <tbody>
          {PREFERENCE_SECTIONS.map((section) => (
            <Fragment key={section.title}>
              <tr className="notification-settings-section">
                <th scope="rowgroup" colSpan={3}>
                  {section.title}
                </th>
              </tr>
              {section.kinds.map((kind) => {
                const info = KIND_INFO[kind];
                const row = rows?.find((entry) => entry.kind === kind);
                const inApp = row?.inApp ?? true;
                return (
                  <tr key={kind}>
                    <th scope="row">
                      <span className="notification-settings-label">{info.label}</span>
                      {info.hint && <span className="notification-settings-hint">{info.hint}</span>}
                      {!inApp && <span className="notification-settings-hint">Turn on In-app to get emails.</span>}
                    </th>
                    <td>
                      <Switch
                        label={`In-app for ${info.label}`}
                        checked={inApp}
                        disabled={!row || saving}
                        onChange={(on) => void change(kind, 'inApp', on)}
                      />
                    </td>
                    <td>
                      <Switch
                        label={`Email for ${info.label}`}
                        checked={row?.email ?? true}
                        disabled={!row || saving || !inApp}
                        onChange={(on) => void change(kind, 'email', on)}
                      />
                    </td>
                  </tr>
                );
              })}
            </Fragment>
          ))}
        </tbody>
      </table>
    </section>
  );
}
