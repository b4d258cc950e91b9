import { Plus, Search, Tags } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../api';
import { categoryLabel } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { ConfirmDialog } from '../../app/ui/ConfirmDialog';
import { useReturnFocus } from '../../app/ui/useReturnFocus';
import { busyAs, useAction } from '../../app/ui/useAction';
import {
  createCategory,
  createRule,
  deleteCategory,
  deleteRule,
  fetchCategorySummaries,
  fetchMerchants,
  fetchRules,
  moveRule,
} from './api';
import { selectedCategory } from './catalog';
import { CategoryIndex } from './CategoryIndex';
import { CategoryPanel } from './CategoryPanel';
import { NewCategoryForm } from './NewCategoryForm';
import { RulesHeader } from './RulesHeader';
import type { CategorySummary, Merchant, Rule } from './types';
import { deleteConsequence } from './wording';
import './rules.css';
import { EmptyState } from '../../app/ui/EmptyState';
import { LoadError } from '../../app/ui/LoadError';
import { LoadingLine } from '../../app/ui/LoadingLine';

/** What is being written: a rule (by id), a new category, a new rule, or a category deletion. */
type Busy = { rule: string } | 'create' | 'route' | 'delete';

/**
 * Categories & Rules: every category with the merchants routed into it; routing, moving and
 * deleting rules; creating and deleting the household's own categories.
 */
export default function RulesPage() {
  const { run } = useAction();
  const [rules, setRules] = useState<Rule[]>([]);
  // None until the first answer: an empty list means the household has no categories.
  const [summaries, setSummaries] = useState<CategorySummary[] | null>(null);
  const [merchants, setMerchants] = useState<Merchant[]>([]);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const [search, setSearch] = useState('');
  const [chosen, setChosen] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [busy, setBusy] = useState<Busy | null>(null);
  const [deleting, setDeleting] = useState<CategorySummary | null>(null);
  const newButtonRef = useRef<HTMLButtonElement>(null);

  // Only the latest load may set the lists; nothing is set once the page has gone.
  const loads = useRef(0);
  const shown = useRef(false);
  const fetchAll = useCallback((): Promise<void> => {
    const id = ++loads.current;
    return Promise.allSettled([fetchRules(), fetchCategorySummaries(), fetchMerchants()]).then(
      ([ruleList, summaryList, merchantList]) => {
        if (!shown.current || id !== loads.current) return;
        if (ruleList.status === 'fulfilled') setRules(ruleList.value);
        if (summaryList.status === 'fulfilled') setSummaries(summaryList.value);
        if (merchantList.status === 'fulfilled') setMerchants(merchantList.value);
        const failure = [ruleList, summaryList, merchantList].find((r) => r.status === 'rejected');
        setLoadError(failure ? errorMessage(failure.reason) : null);
        setLoading(false);
      },
    );
  }, []);

  const load = useCallback(() => {
    setLoading(true);
    return fetchAll();
  }, [fetchAll]);

  useEffect(() => {
    shown.current = true;
    // `loading` starts out set.
    void fetchAll();
    return () => {
      shown.current = false;
    };
  }, [fetchAll]);

  /** Runs a write and loads everything again; `key` stays busy until the new lists are in. */
  const write = useCallback(
    <T,>(work: () => Promise<T>, success: string, key: Busy) =>
      run(
        async () => {
          const value = await work();
          await load();
          return value;
        },
        success,
        { busy: busyAs(setBusy, key) },
      ),
    [run, load],
  );

  // Closed by Cancel, Escape or a creation, the form gives the focus back to "New category".
  useReturnFocus(creating, newButtonRef);
  const closeNewForm = () => {
    setCreating(false);
  };

  const categories = summaries ?? [];
  const selected = selectedCategory(categories, chosen);
  const busyRule = typeof busy === 'object' && busy !== null ? busy.rule : null;

  return (
    <div className="rules-page" data-tour="rules">
      <RulesHeader rules={rules} summaries={categories} />

      <div className="rules-toolbar">
        <div className="rules-search">
          <Search className="rules-search-icon" aria-hidden="true" />
          <input
            className="input rules-search-input"
            type="search"
            placeholder="Search categories"
            aria-label="Search categories and merchants"
            autoComplete="off"
            value={search}
            onChange={(event) => {
              setSearch(event.target.value);
            }}
          />
        </div>
        <Button
          ref={newButtonRef}
          kind="primary"
          disabled={creating}
          onClick={() => {
            setCreating(true);
          }}
        >
          <Plus aria-hidden="true" />
          New category
        </Button>
      </div>

      {creating && (
        <NewCategoryForm
          saving={busy === 'create'}
          onCancel={closeNewForm}
          onCreate={(name) => {
            // The new category is selected once the lists that hold it have loaded.
            void run(
              async () => {
                const answer = await createCategory(name);
                await load();
                setChosen(answer.name);
                setCreating(false);
                setSearch('');
              },
              'Category added',
              { busy: busyAs(setBusy, 'create') },
            );
          }}
        />
      )}

      {loadError !== null && (
        <LoadError
          title="Couldn't load categories and rules."
          message={loadError}
          retrying={loading}
          onRetry={() => {
            void load();
          }}
        />
      )}

      {loading && categories.length === 0 ? (
        <LoadingLine>Loading…</LoadingLine>
      ) : summaries !== null && summaries.length === 0 ? (
        <EmptyState
          icon={<Tags />}
          title="No categories yet"
          text="Add one with New category, or categorize a transaction on the Transactions page and it will show up here."
        />
      ) : summaries !== null ? (
        <div className="rules-body">
          <CategoryIndex
            summaries={categories}
            rules={rules}
            search={search}
            selected={selected?.name ?? null}
            onSelect={setChosen}
          />
          {selected ? (
            <CategoryPanel
              key={selected.name}
              category={selected}
              summaries={categories}
              rules={rules}
              merchants={merchants}
              busyRule={busyRule}
              routing={busy === 'route'}
              onMove={(rule, category) => {
                void write(() => moveRule(rule.id, category), 'Rule moved', { rule: rule.id });
              }}
              onDeleteRule={(rule) => {
                void write(() => deleteRule(rule.id), 'Rule deleted', { rule: rule.id });
              }}
              onRoute={async (merchant) => {
                const result = await write(
                  () =>
                    createRule({
                      merchantKey: merchant.merchantKey,
                      label: merchant.label,
                      category: selected.name,
                    }),
                  'Rule added',
                  'route',
                );
                return result.ok;
              }}
              onDeleteCategory={() => {
                setDeleting(selected);
              }}
            />
          ) : (
            <p className="rules-panel rules-panel-none">
              Pick a category to see the merchants routed into it.
            </p>
          )}
        </div>
      ) : null}

      {deleting && (
        <ConfirmDialog
          title={`Delete “${categoryLabel(deleting.name)}”?`}
          body={deleteConsequence(deleting)}
          confirmLabel={busy === 'delete' ? 'Deleting…' : 'Delete category'}
          busy={busy === 'delete'}
          onCancel={() => {
            setDeleting(null);
          }}
          onConfirm={() => {
            void write(
              async () => {
                await deleteCategory(deleting.name);
                setDeleting(null);
                setChosen(null);
              },
              'Category deleted',
              'delete',
            );
          }}
        />
      )}
    </div>
  );
}
