import { categoryLabel } from '../../app/format';
import { filterCategories, groupCategories } from './catalog';
import type { CategorySummary, Rule } from './types';
import './rules.css';

export interface CategoryIndexProps {
  summaries: readonly CategorySummary[];
  rules: readonly Rule[];
  search: string;
  selected: string | null;
  onSelect: (name: string) => void;
}

/** The categories the search keeps, the household's own first, then Plaid's. */
export function CategoryIndex({
  summaries,
  rules,
  search,
  selected,
  onSelect,
}: CategoryIndexProps) {
  const groups = groupCategories(filterCategories(summaries, rules, search));
  return (
    <nav className="rules-index" aria-label="Categories">
      {groups.length === 0 && (
        <p className="rules-index-none">
          {search.trim() === '' ? 'No categories yet.' : `No category matches “${search}”.`}
        </p>
      )}
      {groups.map((group) => (
        <section key={group.title} className="rules-index-group">
          <h2 className="rules-index-heading">
            {group.title} · <span className="num">{group.categories.length}</span>
          </h2>
          <ul className="rules-index-list">
            {group.categories.map((category) => (
              <li key={category.name}>
                <button
                  type="button"
                  className="rules-index-entry"
                  aria-current={category.name === selected ? 'true' : undefined}
                  onClick={() => {
                    onSelect(category.name);
                  }}
                >
                  <span
                    className="rules-dot"
                    data-ruled={category.ruleCount > 0 ? '' : undefined}
                    aria-hidden="true"
                  />
                  <span className="rules-index-label">{categoryLabel(category.name)}</span>
                  <span className="rules-index-count num">
                    {category.transactionCount.toLocaleString('en-US')}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        </section>
      ))}
    </nav>
  );
}
