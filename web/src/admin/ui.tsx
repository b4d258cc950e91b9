// The console's shared pieces: page header, badges, dates, people, copy buttons, tables,
// drawers, tabs, search fields and confirmations.

import { ArrowDown, ArrowUp, ArrowUpDown, Check, ChevronRight, Copy, Search, X } from 'lucide-react';
import { useEffect, useState, type ReactNode, type Ref } from 'react';
import { errorMessage } from '../api';
import { Button } from '../app/ui/Button';
import { ConfirmDialog } from '../app/ui/ConfirmDialog';
import { useToast } from '../app/ui/Toast';
import { formatDate, formatDateTime, relativeTime, type Sort } from './rules';
import './admin.css';

export function PageHeader({
  title,
  subtitle,
  eyebrow,
  actions,
  error,
}: {
  title: ReactNode;
  subtitle?: ReactNode;
  eyebrow?: ReactNode;
  actions?: ReactNode;
  error?: string | null;
}) {
  return (
    <>
      <header className="admin-page-head">
        <div>
          {eyebrow && <p className="admin-eyebrow">{eyebrow}</p>}
          <h1 className="admin-page-title">{title}</h1>
          {subtitle && <p className="admin-page-subtitle">{subtitle}</p>}
        </div>
        {actions && <div className="admin-page-actions">{actions}</div>}
      </header>
      {error && (
        <p className="admin-alert" role="alert">
          {error}
        </p>
      )}
    </>
  );
}

export type Tone = 'good' | 'warning' | 'bad' | 'info' | 'neutral';

export function Badge({ tone, children }: { tone: Tone; children: ReactNode }) {
  return (
    <span className="admin-badge" data-tone={tone}>
      {children}
    </span>
  );
}

export function DateText({ value }: { value: string | null | undefined }) {
  return <>{formatDate(value)}</>;
}

/** A relative time with the full date and time as its tooltip. */
export function Relative({ value }: { value: string | null | undefined }) {
  if (!value) return <>—</>;
  return (
    <time dateTime={value} title={formatDateTime(value)}>
      {relativeTime(value)}
    </time>
  );
}

/** The name with the email beneath, or the email alone, or "—". */
export function Person({ name, email }: { name?: string | null; email?: string | null }) {
  if (!name && !email) return <>—</>;
  if (!name) return <span className="admin-person">{email}</span>;
  return (
    <span className="admin-person">
      <span className="admin-person-name">{name}</span>
      {email && <span className="admin-person-email">{email}</span>}
    </span>
  );
}

const COPIED_MS = 1500;

/** Puts `value` on the clipboard; "Copy <what>". */
export function CopyButton({ value, what }: { value: string; what: string }) {
  const toast = useToast();
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => {
      setCopied(false);
    }, COPIED_MS);
    return () => {
      clearTimeout(timer);
    };
  }, [copied]);
  return (
    <button
      type="button"
      className="admin-icon-button"
      aria-label={`Copy ${what}`}
      title={`Copy ${what}`}
      onClick={() => {
        navigator.clipboard.writeText(value).then(
          () => {
            setCopied(true);
          },
          () => {
            toast.error(`Could not copy the ${what}.`);
          },
        );
      }}
    >
      {copied ? <Check aria-hidden="true" /> : <Copy aria-hidden="true" />}
    </button>
  );
}

/** A figure card: label, value and a line beneath. */
export function Figure({ label, value, note }: { label: string; value: ReactNode; note?: ReactNode }) {
  return (
    <div className="admin-figure">
      <p className="admin-figure-label">{label}</p>
      <p className="admin-figure-value">{value}</p>
      {note !== undefined && <p className="admin-figure-note">{note}</p>}
    </div>
  );
}

export interface Column<R> {
  key: string;
  header: ReactNode;
  cell: (row: R) => ReactNode;
  /** The sort this column's header sets. */
  sortKey?: string;
  className?: string;
}

/** A table; with `onOpen` the first cell is a button, the selected row highlighted and a chevron ends each row. */
export function DataTable<R extends { id: string }>({
  label,
  rows,
  columns,
  empty,
  loaded,
  selected,
  onOpen,
  sort,
  onSort,
  rowExtra,
}: {
  label: string;
  rows: readonly R[];
  columns: readonly Column<R>[];
  empty: string;
  /** The empty text waits until the first answer. */
  loaded: boolean;
  selected?: string | null;
  onOpen?: (row: R) => void;
  sort?: Sort<string>;
  onSort?: (column: string) => void;
  /** A full-width row under a row (an expanded release). */
  rowExtra?: (row: R) => ReactNode;
}) {
  const width = columns.length + (onOpen ? 1 : 0);
  return (
    <div className="admin-table-wrap">
      <table className="admin-table" aria-label={label}>
        <thead>
          <tr>
            {columns.map((column) => {
              const state =
                column.sortKey && sort
                  ? sort.sort === column.sortKey
                    ? sort.dir === 'asc'
                      ? 'ascending'
                      : 'descending'
                    : 'none'
                  : undefined;
              return (
                <th key={column.key} scope="col" aria-sort={state} className={column.className}>
                  {column.sortKey && onSort ? (
                    <button
                      type="button"
                      className="admin-sort"
                      onClick={() => {
                        if (column.sortKey) onSort(column.sortKey);
                      }}
                    >
                      {column.header}
                      {state === 'ascending' ? (
                        <ArrowUp aria-hidden="true" />
                      ) : state === 'descending' ? (
                        <ArrowDown aria-hidden="true" />
                      ) : (
                        <ArrowUpDown aria-hidden="true" className="admin-sort-none" />
                      )}
                    </button>
                  ) : (
                    column.header
                  )}
                </th>
              );
            })}
            {onOpen && (
              <th scope="col" className="admin-open-column">
                <span className="visually-hidden">Open</span>
              </th>
            )}
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 && loaded && (
            <tr>
              <td colSpan={width} className="admin-empty">
                {empty}
              </td>
            </tr>
          )}
          {rows.map((row) => (
            <RowWithExtra key={row.id} extra={rowExtra?.(row)} width={width}>
              <tr data-selected={selected === row.id ? '' : undefined}>
                {columns.map((column, i) => (
                  <td key={column.key} className={column.className}>
                    {i === 0 && onOpen ? (
                      <button
                        type="button"
                        className="admin-row-open"
                        aria-current={selected === row.id ? 'true' : undefined}
                        onClick={() => {
                          onOpen(row);
                        }}
                      >
                        {column.cell(row)}
                      </button>
                    ) : (
                      column.cell(row)
                    )}
                  </td>
                ))}
                {onOpen && (
                  <td className="admin-open-column">
                    <ChevronRight aria-hidden="true" />
                  </td>
                )}
              </tr>
            </RowWithExtra>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function RowWithExtra({ children, extra, width }: { children: ReactNode; extra: ReactNode; width: number }) {
  return (
    <>
      {children}
      {extra && (
        <tr className="admin-row-extra">
          <td colSpan={width}>{extra}</td>
        </tr>
      )}
    </>
  );
}

export function LoadMore({ list }: { list: { hasMore: boolean; loadingMore: boolean; loadMore: () => void } }) {
  if (!list.hasMore) return null;
  return (
    <div className="admin-load-more">
      <Button kind="secondary" disabled={list.loadingMore} onClick={list.loadMore}>
        {list.loadingMore ? 'Loading…' : 'Load more'}
      </Button>
    </div>
  );
}

/** How long a drawer takes to slide in or out. */
const DRAWER_MS = 250;

/**
 * A panel beside the list; it stays mounted until it has slid out (its caller keeps showing what
 * it last showed). `kind` picks its width: forms are narrower than detail panels.
 */
export function Drawer({
  open,
  label,
  kind,
  onClose,
  children,
}: {
  open: boolean;
  label: string;
  kind: 'form' | 'detail';
  onClose: () => void;
  children: ReactNode;
}) {
  const [mounted, setMounted] = useState(open);
  const [entered, setEntered] = useState(false);
  if (open && !mounted) setMounted(true);
  useEffect(() => {
    if (open) {
      const frame = requestAnimationFrame(() => {
        setEntered(true);
      });
      return () => {
        cancelAnimationFrame(frame);
      };
    }
    const timer = setTimeout(() => {
      setMounted(false);
      setEntered(false);
    }, DRAWER_MS);
    return () => {
      clearTimeout(timer);
    };
  }, [open]);
  if (!mounted) return null;
  return (
    <aside className="admin-drawer" data-kind={kind} data-shown={entered && open ? '' : undefined} aria-label={label}>
      <button type="button" className="admin-icon-button admin-drawer-close" aria-label="Close" onClick={onClose}>
        <X aria-hidden="true" />
      </button>
      {children}
    </aside>
  );
}

/** Filter tabs with counts. */
export function Tabs<V extends string>({
  label,
  tabs,
  value,
  onChange,
}: {
  label: string;
  tabs: readonly { value: V; label: string; count?: number | null }[];
  value: V;
  onChange: (value: V) => void;
}) {
  return (
    <div className="admin-tabs" role="group" aria-label={label}>
      {tabs.map((tab) => (
        <button
          key={tab.value}
          type="button"
          className="admin-tab"
          aria-pressed={tab.value === value}
          onClick={() => {
            onChange(tab.value);
          }}
        >
          {tab.label}
          {tab.count !== undefined && tab.count !== null && (
            <span className="admin-tab-count">{tab.count}</span>
          )}
        </button>
      ))}
    </div>
  );
}

export function SearchField({
  label,
  value,
  onChange,
  ref,
}: {
  label: string;
  value: string;
  onChange: (text: string) => void;
  ref?: Ref<HTMLInputElement>;
}) {
  return (
    <div className="admin-search">
      <Search aria-hidden="true" />
      <input
        ref={ref}
        className="input"
        type="search"
        aria-label={label}
        placeholder={label}
        value={value}
        onChange={(event) => {
          onChange(event.target.value);
        }}
      />
    </div>
  );
}

export interface Confirmation {
  title: string;
  body: string;
  confirmLabel: string;
  confirmText?: string;
  action: () => Promise<unknown>;
  success: string;
  /** Runs after the action, whatever its outcome (the reload). */
  after?: () => void;
  /** Runs after a success, before the reload. */
  done?: () => void;
}

/** A confirmation: confirming runs the action, reloads, toasts; the dialog closes either way. */
export function useConfirm(): { dialog: ReactNode; confirm: (question: Confirmation) => void } {
  const toast = useToast();
  const [question, setQuestion] = useState<Confirmation | null>(null);
  const [busy, setBusy] = useState(false);
  const dialog = question && (
    <ConfirmDialog
      title={question.title}
      body={question.body}
      confirmLabel={question.confirmLabel}
      {...(question.confirmText !== undefined ? { confirmText: question.confirmText } : {})}
      busy={busy}
      onCancel={() => {
        setQuestion(null);
      }}
      onConfirm={() => {
        setBusy(true);
        question
          .action()
          .then(
            () => {
              question.done?.();
              toast.success(question.success);
            },
            (failure: unknown) => {
              toast.error(errorMessage(failure));
            },
          )
          .finally(() => {
            setBusy(false);
            setQuestion(null);
            question.after?.();
          });
      }}
    />
  );
  return { dialog, confirm: setQuestion };
}

/** Runs an action that needs no question: toast on success, the error toast on failure. */
export function useRunAction() {
  const toast = useToast();
  const [busy, setBusy] = useState<string | null>(null);
  const run = (key: string, action: () => Promise<unknown>, success: string | ((answer: unknown) => string), after?: () => void) => {
    setBusy(key);
    action()
      .then(
        (answer) => {
          toast.success(typeof success === 'string' ? success : success(answer));
          after?.();
        },
        (failure: unknown) => {
          toast.error(errorMessage(failure));
        },
      )
      .finally(() => {
        setBusy(null);
      });
  };
  return { busy, run };
}
