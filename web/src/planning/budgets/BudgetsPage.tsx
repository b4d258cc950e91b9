import { ChevronLeft, ChevronRight } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useSearchParams } from 'react-router';
import { errorMessage } from '../../api';
import { categoryLabel, formatMoney, localDateKey, monthKey } from '../../app/format';
import { Button, TextButton } from '../../app/ui/Button';
import { LoadError } from '../../app/ui/LoadError';
import { LoadingLine } from '../../app/ui/LoadingLine';
import { useFocusAfter } from '../../app/ui/focusAfter';
import { useAction } from '../../app/ui/useAction';
import { CategoryPicker } from '../../money/categories';
import { loadBudgets, saveBudget } from './api';
import { BudgetCard } from './BudgetCard';
import { LimitEditor } from './LimitEditor';
import {
  addMonths,
  budgetableCategories,
  limitInputText,
  longMonth,
  monthFromParam,
  withLimit,
} from './rules';
import type { BudgetsMonth } from './types';
import './budgets.css';

/** The limit being edited: a card's, or a new one for a category without a card. */
interface Editing {
  category: string;
  isNew: boolean;
  /** The load it was opened on; a later load closes it. */
  key: string;
}

/**
 * One month of budgets: a card per category with a limit, then what was spent without one. The
 * month lives in the address (`?month=YYYY-MM`; absent for the current month).
 */
export default function BudgetsPage() {
  const { run } = useAction();
  const [params, setParams] = useSearchParams();
  const localMonth = monthKey(localDateKey(new Date()));
  const month = monthFromParam(params.get('month'), localMonth);

  const [data, setData] = useState<BudgetsMonth | null>(null);
  const [error, setError] = useState<string | null>(null);
  // Each load has a key (the month and how many times "Retry" was pressed); the page shows data
  // of the newest one, and editors and the picker belong to the load they were opened on.
  const [retries, setRetries] = useState(0);
  const loadKey = `${month}#${String(retries)}`;
  const [loadedKey, setLoadedKey] = useState<string | null>(null);
  const loading = loadedKey !== loadKey;
  const [editing, setEditing] = useState<Editing | null>(null);
  const [saving, setSaving] = useState(false);
  const [picker, setPicker] = useState<{ anchor: HTMLElement; key: string } | null>(null);

  // The month on screen, read by saves that end after it changed.
  const shownMonth = useRef(month);
  useLayoutEffect(() => {
    shownMonth.current = month;
  }, [month]);

  useEffect(() => {
    let live = true;
    loadBudgets(month).then(
      (answer) => {
        if (!live) return;
        setData(answer);
        setError(null);
        setLoadedKey(loadKey);
      },
      (failure: unknown) => {
        if (!live) return;
        setError(errorMessage(failure));
        setLoadedKey(loadKey);
      },
    );
    return () => {
      // A newer load has started: this one's answer is ignored.
      live = false;
    };
  }, [month, loadKey]);

  const goTo = (target: string) => {
    setParams(target === localMonth ? {} : { month: target });
  };
  const thisMonth = data ? monthKey(data.today) : localMonth;

  // Once an editor closes, the focus goes to what stands in its place: the category's limit on
  // its card, else its "Set a limit" in the list below, else "+ Add budget".
  const pageRef = useRef<HTMLDivElement>(null);
  const focusAfter = useFocusAfter();
  const focusWhereEdited = (category: string) => {
    focusAfter(() => {
      const page = pageRef.current;
      const name = CSS.escape(category);
      return (
        page?.querySelector<HTMLElement>(`[data-category="${name}"] .budget-card-limit`) ??
        page?.querySelector<HTMLElement>(`[data-set-limit="${name}"]`) ??
        page?.querySelector<HTMLElement>('.budgets-add')
      );
    });
  };

  // A second save while one runs is ignored (Enter, then the loss of focus as the field locks).
  const savingNow = useRef(false);
  const save = async (category: string, limitCents: number) => {
    if (savingNow.current || !data) return;
    savingNow.current = true;
    const savedFor = month;
    const before = data;
    setData(withLimit(data, category, limitCents));
    const result = await run(() => saveBudget(category, savedFor, limitCents), 'Budget saved', {
      busy: setSaving,
    });
    savingNow.current = false;
    if (shownMonth.current !== savedFor) return;
    if (result.ok) {
      setData(result.value);
      setEditing(null);
      focusWhereEdited(category);
    } else {
      setData(before);
    }
  };

  const editorFor = (category: string, initial: string) => (
    <LimitEditor
      key={category}
      category={category}
      month={month}
      initial={initial}
      saving={saving}
      onSave={(cents) => {
        void save(category, cents);
      }}
      onCancel={() => {
        setEditing(null);
        focusWhereEdited(category);
      }}
    />
  );

  const openEditor = (category: string) => {
    const hasCard = data?.budgeted.some((entry) => entry.category === category) ?? false;
    setEditing({ category, isNew: !hasCard, key: loadKey });
  };

  const overCount = data?.budgeted.filter((entry) => entry.over).length ?? 0;

  const body = () => {
    if (error !== null) {
      return (
        <LoadError
          title="Couldn't load budgets."
          message={error}
          onRetry={() => {
            setRetries((n) => n + 1);
          }}
        />
      );
    }
    if (!data) return <LoadingLine>Loading budgets…</LoadingLine>;
    const openEditing = editing?.key === loadKey && !loading ? editing : null;
    const newEditor = openEditing?.isNew ? openEditing : null;
    return (
      <div className={loading ? 'budgets-body budgets-loading' : 'budgets-body'}>
        <section className="budgets-summary" aria-label="Summary">
          <div className="budgets-figure">
            <span className="budgets-figure-label">Spent this month</span>
            <span className="budgets-figure-value num">{formatMoney(data.totalSpentCents)}</span>
          </div>
          {data.budgetedLimitCents > 0 && (
            // Spending in budgeted categories against their limits: all spending against only
            // the budgeted limits would read as an overrun that is not there.
            <div className="budgets-figure">
              <span className="budgets-figure-label">Budgeted categories</span>
              <span className="budgets-figure-value num">
                {formatMoney(data.budgetedSpentCents)}
                <span className="muted">{` of ${formatMoney(data.budgetedLimitCents)}`}</span>
              </span>
            </div>
          )}
          {data.budgeted.length > 0 && (
            <div className="budgets-figure">
              <span className="budgets-figure-label">Over limit</span>
              <span
                className={
                  overCount > 0 ? 'budgets-figure-value num negative' : 'budgets-figure-value num'
                }
              >
                {`${String(overCount)} of ${String(data.budgeted.length)}`}
              </span>
            </div>
          )}
          {data.current && (
            <div className="budgets-figure">
              <span className="budgets-figure-label">Day</span>
              <span className="budgets-figure-value num">{`${String(data.dayOfMonth)} of ${String(data.daysInMonth)}`}</span>
            </div>
          )}
        </section>

        <section className="budgets-list" aria-label="Budgets">
          {data.budgeted.length === 0 && !newEditor && (
            <p className="budgets-empty muted">Nothing budgeted this month</p>
          )}
          {newEditor && editorFor(newEditor.category, '')}
          {data.budgeted.map((entry) =>
            openEditing?.category === entry.category && !openEditing.isNew ? (
              editorFor(entry.category, limitInputText(entry.limitCents))
            ) : (
              <BudgetCard
                key={entry.category}
                entry={entry}
                month={data}
                onEdit={() => {
                  openEditor(entry.category);
                }}
              />
            ),
          )}
        </section>

        <section className="budgets-unbudgeted" aria-labelledby="budgets-unbudgeted-title">
          <div className="budgets-unbudgeted-head">
            <h2 id="budgets-unbudgeted-title">{`Not budgeted · ${formatMoney(data.unbudgetedSpentCents)}`}</h2>
            <Button
              kind="secondary"
              className="budgets-add"
              onClick={(event) => {
                setPicker({ anchor: event.currentTarget, key: loadKey });
              }}
            >
              + Add budget
            </Button>
          </div>
          <ul className="budgets-unbudgeted-list">
            {data.unbudgeted.map((entry) => (
              <li key={entry.category ?? ''}>
                <span className="budgets-unbudgeted-name">{categoryLabel(entry.category)}</span>
                <span className="num">{formatMoney(entry.spentCents)}</span>
                {entry.category !== null && (
                  <TextButton
                    data-set-limit={entry.category}
                    aria-label={`Set a limit for ${categoryLabel(entry.category)}`}
                    onClick={() => {
                      openEditor(entry.category as string);
                    }}
                  >
                    Set a limit
                  </TextButton>
                )}
              </li>
            ))}
          </ul>
        </section>
        {picker?.key === loadKey && (
          <CategoryPicker
            anchor={picker.anchor}
            current={null}
            categories={budgetableCategories(data)}
            heading="Budget a category"
            confirmLabel="Next"
            saving={false}
            onChoose={(name) => {
              setPicker(null);
              openEditor(name);
            }}
            onCancel={() => {
              setPicker(null);
            }}
          />
        )}
      </div>
    );
  };

  return (
    <div ref={pageRef} className="budgets-page" data-tour="budgets">
      <header className="budgets-header">
        <h1>Budgets</h1>
        <div className="budgets-stepper" role="group" aria-label="Month">
          <button
            type="button"
            className="icon-button"
            aria-label="Previous month"
            onClick={() => {
              goTo(addMonths(month, -1));
            }}
          >
            <ChevronLeft aria-hidden="true" />
          </button>
          <span className="budgets-month" aria-live="polite">
            {longMonth(month)}
          </span>
          <button
            type="button"
            className="icon-button"
            aria-label="Next month"
            onClick={() => {
              goTo(addMonths(month, 1));
            }}
          >
            <ChevronRight aria-hidden="true" />
          </button>
          <Button
            kind="secondary"
            data-demo="current-month"
            data-writable=""
            disabled={month === thisMonth}
            onClick={() => {
              goTo(thisMonth);
            }}
          >
            This month
          </Button>
        </div>
      </header>
      {body()}
    </div>
  );
}
