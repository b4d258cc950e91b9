import { Search } from 'lucide-react';
import { useMemo, type ReactNode } from 'react';
import { categoryLabel } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { Select, type SelectOption } from '../../app/ui/Select';
import type { FilterAccounts } from './api';
import { CustomRangeControl } from './CustomRangeControl';
import type { DayRange, LedgerView, Preset, SortOrder } from './query';
import { accountLabel, MANUAL_ACCOUNTS_GROUP, PRESET_LABELS } from './wording';
import './transactions.css';

const PRESETS = Object.entries(PRESET_LABELS) as [Exclude<Preset, 'custom'>, string][];

const SORT_OPTIONS: SelectOption<SortOrder>[] = [
  { value: 'date_desc', label: 'Newest' },
  { value: 'date_asc', label: 'Oldest' },
];

export interface FilterBarProps {
  view: LedgerView;
  today: string;
  accounts: FilterAccounts;
  categories: readonly string[];
  onSearch: (text: string) => void;
  onPreset: (preset: Preset) => void;
  onCustomRange: (range: DayRange) => void;
  onAccount: (accountId: string) => void;
  onCategory: (category: string) => void;
  onSort: (sort: SortOrder) => void;
  /** The export menu, last in the bar. */
  exportMenu?: ReactNode;
}

/** Search, date range, account, category and sort order of the ledger. */
export function FilterBar({
  view,
  today,
  accounts,
  categories,
  onSearch,
  onPreset,
  onCustomRange,
  onAccount,
  onCategory,
  onSort,
  exportMenu,
}: FilterBarProps) {
  const { search = '', accountId = '', category = '', sort = 'date_desc' } = view.filters;

  const accountOptions = useMemo(() => {
    const options: SelectOption[] = [{ value: '', label: 'All accounts' }];
    for (const item of accounts.institutions) {
      for (const account of item.accounts) {
        options.push({
          value: account.id,
          label: accountLabel(account.name, account.mask),
          group: item.institutionName,
        });
      }
    }
    for (const account of accounts.manual) {
      options.push({ value: account.id, label: account.name, group: MANUAL_ACCOUNTS_GROUP });
    }
    // An account the list does not know (the institutions failed to load) still reads as chosen.
    if (accountId && !options.some((o) => o.value === accountId)) {
      options.push({ value: accountId, label: 'Selected account' });
    }
    return options;
  }, [accounts, accountId]);

  const categoryOptions = useMemo(() => {
    const names =
      category && !categories.includes(category) ? [...categories, category] : categories;
    return [
      { value: '', label: 'All categories' },
      ...names.map((name) => ({ value: name, label: categoryLabel(name) })),
    ];
  }, [categories, category]);

  return (
    <div className="txn-filters">
      <label className="txn-search">
        <Search className="txn-search-icon" aria-hidden="true" />
        <input
          className="input"
          type="search"
          aria-label="Search transactions"
          placeholder="Search merchant, category, account, or note"
          autoComplete="off"
          spellCheck={false}
          value={search}
          onChange={(event) => {
            onSearch(event.target.value);
          }}
        />
      </label>
      <div className="txn-presets" role="group" aria-label="Date range">
        {PRESETS.map(([preset, label]) => (
          <Button
            key={preset}
            kind="quiet"
            className="txn-preset"
            aria-pressed={view.preset === preset}
            onClick={() => {
              onPreset(preset);
            }}
          >
            {label}
          </Button>
        ))}
        <CustomRangeControl
          active={view.preset === 'custom'}
          range={view.custom}
          today={today}
          onChange={onCustomRange}
        />
      </div>
      <div className="txn-selects">
        <Select
          className="txn-filter-account"
          label="Filter by account"
          value={accountId}
          options={accountOptions}
          onChange={onAccount}
        />
        <Select
          className="txn-filter-category"
          label="Filter by category"
          value={category}
          options={categoryOptions}
          onChange={onCategory}
        />
        <Select
          className="txn-filter-sort"
          label="Sort order"
          value={sort}
          options={SORT_OPTIONS}
          onChange={onSort}
        />
        {exportMenu && <div className="txn-export">{exportMenu}</div>}
      </div>
    </div>
  );
}
