import { SearchX } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useSearchParams } from 'react-router';
import { errorMessage } from '../../api';
import { localDateKey } from '../../app/format';
import { useHousehold } from '../../app/household';
import { TextButton } from '../../app/ui/Button';
import { useToast } from '../../app/ui/Toast';
import { busyAs, useAction } from '../../app/ui/useAction';
import { CategoryPicker, createRule, fetchCategories } from '../categories';
import type { RowActionKey } from './actions';
import {
  listPath,
  loadFilterAccounts,
  NO_FILTER_ACCOUNTS,
  loadReviewCount,
  loadTransactions,
  setHidden,
  setUserCategory,
} from './api';
import { DayGroups } from './DayGroups';
import { FilterBar } from './FilterBar';
import { pageCount } from './pages';
import { Pagination } from './Pagination';
import {
  ledgerQuery,
  refine,
  viewFromAddress,
  withFilter,
  type LedgerView,
  type Preset,
} from './query';
import { NO_SELECTION, tick, type Selection } from './selection';
import type { LedgerReport, LedgerSlots } from './slots';
import { SummaryPanel } from './SummaryPanel';
import type { TransactionRowMenu } from './TransactionRow';
import type { Transaction, TransactionList } from './types';
import { reviewLinkText, titleOf } from './wording';
import './transactions.css';
import { EmptyState } from '../../app/ui/EmptyState';
import { LoadError } from '../../app/ui/LoadError';
import { LoadingLine } from '../../app/ui/LoadingLine';
import { useFocusAfter } from '../../app/ui/focusAfter';

/** The last settled list load: the key it was made for, and what it gave. */
interface Loaded {
  key: string;
  list: TransactionList | null;
  error: string | null;
}

/** A category picker opened from a row: to set its category, or to write a rule. */
interface PickerState {
  kind: 'category' | 'rule';
  row: Transaction;
  anchor: HTMLElement;
  returnTo?: HTMLElement | undefined;
}

/** The local calendar day, checked again whenever the window comes back. */
function useToday(): string {
  const [today, setToday] = useState(() => localDateKey(new Date()));
  useEffect(() => {
    const check = () => {
      setToday(localDateKey(new Date()));
    };
    window.addEventListener('focus', check);
    document.addEventListener('visibilitychange', check);
    return () => {
      window.removeEventListener('focus', check);
      document.removeEventListener('visibilitychange', check);
    };
  }, []);
  return today;
}

const patchRow = (
  list: TransactionList | null,
  id: string,
  fields: Partial<Transaction>,
): TransactionList | null =>
  list && {
    ...list,
    rows: list.rows.map((row) => (row.id === id ? { ...row, ...fields } : row)),
  };

/** A change that moves the transaction's money to other categories, so the summary changes too. */
const movesMoney = (before: Transaction, after: Transaction): boolean =>
  before.category !== after.category ||
  JSON.stringify(before.splits) !== JSON.stringify(after.splits);

/**
 * The household's ledger: every transaction, filtered, one page at a time and grouped by day,
 * beside a summary of the whole filtered set. The detail, the bulk bar, the export menu and the
 * transfer review are drawn through `slots` by their own feature.
 */
export default function TransactionsPage(slots: LedgerSlots) {
  const { renderExport, renderDetail, renderBulkBar, renderTransferReview } = slots;
  // Row menus offer no writes while the household is view-only or not known to be writable.
  const viewOnly = useHousehold().readOnly;
  const toast = useToast();
  const { run } = useAction();
  const today = useToday();
  const rootRef = useRef<HTMLDivElement>(null);

  // The address presets the view and may name a transaction to open, once, on first display.
  const [searchParams, setSearchParams] = useSearchParams();
  const [view, setView] = useState<LedgerView>(() => viewFromAddress(searchParams));
  const [openId, setOpenId] = useState<string | null>(() => searchParams.get('open'));
  const entryOpen = useRef(searchParams.has('open'));
  useEffect(() => {
    if (!entryOpen.current) return;
    entryOpen.current = false;
    setSearchParams(
      (params) => {
        const next = new URLSearchParams(params);
        next.delete('open');
        return next;
      },
      { replace: true },
    );
  }, [setSearchParams]);

  // The list: loaded whenever its query or the refresh counter changes; the latest load wins.
  const [refresh, setRefresh] = useState(0);
  const reload = useCallback(() => {
    setRefresh((n) => n + 1);
  }, []);
  const path = listPath(ledgerQuery(view, today));
  const key = `${path}#${String(refresh)}`;
  const [loaded, setLoaded] = useState<Loaded>({ key: '', list: null, error: null });
  useEffect(() => {
    const controller = new AbortController();
    loadTransactions(path, controller.signal).then(
      (list) => {
        setLoaded({ key, list, error: null });
        // A page that emptied (its last rows hidden elsewhere) gives way to the last one.
        if (list.rows.length === 0 && list.total > 0 && list.page > 1) {
          setView((v) => ({ ...v, page: Math.max(pageCount(list.total, list.pageSize), 1) }));
        }
      },
      (failure: unknown) => {
        if (controller.signal.aborted) return;
        setLoaded((previous) => ({ key, list: previous.list, error: errorMessage(failure) }));
      },
    );
    return () => {
      controller.abort();
    };
  }, [path, key]);
  const loading = loaded.key !== key;
  const answer = loaded.list;

  // Supporting lists; their failures only leave entries out.
  const [categories, setCategories] = useState<string[]>([]);
  const [filterAccounts, setFilterAccounts] = useState(NO_FILTER_ACCOUNTS);
  const [reviewCount, setReviewCount] = useState(0);
  const [reviewRefresh, setReviewRefresh] = useState(0);
  const reloadCategories = useCallback(() => {
    fetchCategories().then(setCategories, () => undefined);
  }, []);
  useEffect(() => {
    reloadCategories();
    void loadFilterAccounts().then(setFilterAccounts);
  }, [reloadCategories]);
  useEffect(() => {
    loadReviewCount().then(setReviewCount, () => undefined);
  }, [reviewRefresh]);
  const [reviewOpen, setReviewOpen] = useState(false);

  // Selection for bulk changes, kept by id across pages and filters.
  const [selection, setSelection] = useState<Selection>(NO_SELECTION);
  const clearSelection = useCallback(() => {
    setSelection(NO_SELECTION);
  }, []);

  // Paging slides the new page in from the side it comes from; other changes just replace it.
  const [slide, setSlide] = useState<'forward' | 'back' | null>(null);
  const change = (next: LedgerView) => {
    setSlide(null);
    setView(next);
  };
  const goToPage = (page: number) => {
    setSlide(page > view.page ? 'forward' : 'back');
    setView({ ...view, page });
    const main = rootRef.current?.closest('main');
    if (main) main.scrollTop = 0;
    document.documentElement.scrollTop = 0;
  };

  // Row writes.
  const [busyId, setBusyId] = useState<string | null>(null);
  const focusAfter = useFocusAfter();
  const [picker, setPicker] = useState<PickerState | null>(null);
  const [pickerSaving, setPickerSaving] = useState(false);
  const closePicker = useCallback(() => {
    setPicker(null);
  }, []);
  const updateRow = useCallback((id: string, fields: Partial<Transaction>) => {
    setLoaded((previous) => ({ ...previous, list: patchRow(previous.list, id, fields) }));
  }, []);
  const knowCategory = (name: string) => {
    if (!categories.includes(name)) reloadCategories();
  };

  // After a row is hidden, the focus goes to the row that now stands in its place (the next,
  // or the previous when it was the last), once the list without it is drawn.
  // While the ledger is shown, the toasts keep to the summary's column (its stylesheet), clear of
  // the rows' amounts.
  useEffect(() => {
    document.documentElement.dataset.ledger = '';
    return () => {
      delete document.documentElement.dataset.ledger;
    };
  }, []);

  const focusAfterHide = useRef<{ gone: string; ids: string[] } | null>(null);
  useLayoutEffect(() => {
    const want = focusAfterHide.current;
    const root = rootRef.current;
    if (!want || !root) return;
    const rowOf = (id: string) => root.querySelector(`.txn-row[data-id="${CSS.escape(id)}"]`);
    if (rowOf(want.gone)) return;
    focusAfterHide.current = null;
    // Only a focus that went with the row is moved; one the user put elsewhere stays.
    if (document.activeElement !== document.body && document.activeElement !== null) return;
    for (const id of want.ids) {
      const button = rowOf(id)?.querySelector<HTMLElement>('.txn-actions-button');
      if (button) {
        button.focus();
        return;
      }
    }
  });

  const hide = async (row: Transaction) => {
    const rows = loaded.list?.rows ?? [];
    const at = rows.findIndex((other) => other.id === row.id);
    const neighbours = [rows[at + 1], rows[at - 1]].flatMap((other) => (other ? [other.id] : []));
    const result = await run(() => setHidden(row.id, true), undefined, {
      busy: busyAs(setBusyId, row.id),
    });
    if (!result.ok) return;
    focusAfterHide.current = { gone: row.id, ids: neighbours };
    reload();
    toast.info(`Hid ${titleOf(row)}`, {
      action: {
        label: 'Undo',
        onClick: () => {
          void run(async () => {
            await setHidden(row.id, false);
            reload();
          }, 'Restored');
        },
      },
    });
  };

  const onAction = (
    row: Transaction,
    action: RowActionKey,
    anchor: HTMLElement,
    returnTo?: HTMLElement,
  ) => {
    switch (action) {
      case 'edit-split':
      case 'details':
        setOpenId(row.id);
        return;
      case 'change':
        setPicker({ kind: 'category', row, anchor, returnTo });
        return;
      case 'rule':
        setPicker({ kind: 'rule', row, anchor, returnTo });
        return;
      case 'reset':
        // The row's actions button is locked while the write runs; the focus comes back to it.
        focusAfter(() =>
          rootRef.current?.querySelector<HTMLElement>(
            `.txn-row[data-id="${CSS.escape(row.id)}"] .txn-actions-button`,
          ),
        );
        void run(() => setUserCategory(row.id, null), 'Category updated', {
          busy: busyAs(setBusyId, row.id),
        }).then((result) => {
          if (!result.ok) return;
          updateRow(row.id, { category: result.value.category, userCategory: null });
          if (result.value.category !== row.category) reload();
        });
        return;
      case 'hide':
        void hide(row);
        return;
    }
  };

  const choose = async (name: string) => {
    if (!picker) return;
    const { kind, row } = picker;
    if (kind === 'category') {
      const result = await run(() => setUserCategory(row.id, name), 'Category updated', {
        busy: setPickerSaving,
      });
      if (!result.ok) return;
      updateRow(row.id, { category: name, userCategory: name });
      setPicker(null);
      knowCategory(name);
      // The money moved between categories: the summary of the whole set follows.
      if (name !== row.category) reload();
      return;
    }
    const label = titleOf(row);
    const merchantKey = row.merchantKey;
    if (!merchantKey) return;
    setPickerSaving(true);
    try {
      await createRule({ merchantKey, label, category: name });
      toast.success('Rule created');
      setPicker(null);
      reload();
      knowCategory(name);
    } catch {
      toast.error(`${label} may already have a rule`);
    } finally {
      setPickerSaving(false);
    }
  };

  // What the detail and the transfer review report back.
  const onReport = useCallback(
    (report: LedgerReport) => {
      switch (report.kind) {
        case 'changed': {
          const { transaction } = report;
          if (transaction.hidden) {
            setOpenId(null);
            reload();
          } else {
            const before = answer?.rows.find((row) => row.id === transaction.id);
            updateRow(transaction.id, {
              category: transaction.category,
              userCategory: transaction.userCategory,
              splits: transaction.splits,
            });
            if (!before || movesMoney(before, transaction)) reload();
          }
          return;
        }
        case 'unpaired':
        case 'paired':
          reload();
          setReviewRefresh((n) => n + 1);
          return;
        case 'split':
        case 'manual-edit':
        case 'manual-delete':
          reload();
          return;
      }
    },
    [answer, reload, updateRow],
  );

  const rows = answer?.rows;
  const pageIds = useMemo(() => rows?.map((row) => row.id) ?? [], [rows]);
  const menuFor = (row: Transaction): TransactionRowMenu => ({
    viewOnly,
    onAction: (action, anchor, returnTo) => {
      onAction(row, action, anchor, returnTo);
    },
  });

  const accountId = view.filters.accountId;
  const loan =
    accountId !== undefined &&
    filterAccounts.institutions.some((item) =>
      item.accounts.some((account) => account.id === accountId && account.type === 'loan'),
    );

  const setPreset = (preset: Preset) => {
    change(refine(view, { preset }));
  };

  return (
    <div
      className="txn-page"
      data-tour="transactions"
      data-page="ledger"
      data-loading={loading ? '' : undefined}
      data-failed={loaded.error !== null ? '' : undefined}
      ref={rootRef}
    >
      <header className="txn-header">
        <h1 className="txn-title-heading">Transactions</h1>
        {reviewCount > 0 && (
          <TextButton
            className="txn-review-link"
            onClick={() => {
              setReviewOpen(true);
            }}
          >
            {reviewLinkText(reviewCount)}
          </TextButton>
        )}
      </header>

      <FilterBar
        view={view}
        today={today}
        accounts={filterAccounts}
        categories={categories}
        onSearch={(text) => {
          change(withFilter(view, 'search', text));
        }}
        onPreset={setPreset}
        onCustomRange={(custom) => {
          change(refine(view, { preset: 'custom', custom }));
        }}
        onAccount={(value) => {
          change(withFilter(view, 'accountId', value));
        }}
        onCategory={(value) => {
          change(withFilter(view, 'category', value));
        }}
        onSort={(value) => {
          change(withFilter(view, 'sort', value));
        }}
        exportMenu={renderExport?.(ledgerQuery(view, today, { page: false }))}
      />

      {loaded.error !== null && (
        <LoadError
          title="Couldn't load transactions."
          message={loaded.error}
          retrying={loading}
          onRetry={reload}
        />
      )}

      {answer === null && loaded.error === null && <LoadingLine>Loading transactions…</LoadingLine>}

      {answer !== null && loaded.error === null && (
        <div className="txn-body" data-loading={loading ? '' : undefined} aria-busy={loading}>
          <div className="txn-list">
            {answer.rows.length === 0 ? (
              <EmptyState
                icon={<SearchX />}
                title="Nothing in this range"
                titleAs="p"
                text="Try a wider date range or clear the filters above."
              />
            ) : (
              <div key={answer.page} className="txn-page-slide" data-slide={slide ?? undefined}>
                <DayGroups
                  rows={answer.rows}
                  today={today}
                  selectedIds={selection.ids}
                  busyId={busyId}
                  onToggleSelect={(id, shift) => {
                    setSelection((current) => tick(current, id, shift, pageIds));
                  }}
                  onOpen={setOpenId}
                  menuFor={menuFor}
                />
              </div>
            )}
            <Pagination
              page={answer.page}
              pageSize={answer.pageSize}
              total={answer.total}
              onPage={goToPage}
            />
          </div>
          <SummaryPanel
            summary={answer.summary}
            preset={view.preset}
            loan={loan}
            uncategorizedOnly={view.uncategorizedOnly}
            onToggleUncategorized={() => {
              change(refine(view, { uncategorizedOnly: !view.uncategorizedOnly }));
            }}
          />
        </div>
      )}

      {picker && (
        <CategoryPicker
          anchor={picker.anchor}
          returnFocusTo={picker.returnTo}
          current={picker.kind === 'category' ? picker.row.userCategory : picker.row.category}
          categories={categories}
          heading={
            picker.kind === 'rule' ? `Always categorize ${titleOf(picker.row)} as` : undefined
          }
          confirmLabel={picker.kind === 'category' ? 'Set' : 'Save'}
          saving={pickerSaving}
          onChoose={(name) => {
            void choose(name);
          }}
          onCancel={closePicker}
        />
      )}

      {openId !== null &&
        renderDetail?.({
          transactionId: openId,
          categories,
          onReport,
          onClose: () => {
            setOpenId(null);
          },
        })}
      {selection.ids.size > 0 &&
        renderBulkBar?.({
          selectedIds: [...selection.ids],
          categories,
          onClearSelection: clearSelection,
          onReload: reload,
        })}
      {reviewOpen &&
        renderTransferReview?.({
          onReport,
          onClose: () => {
            setReviewOpen(false);
          },
        })}
    </div>
  );
}
