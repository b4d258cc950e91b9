import { Lock, Plus, Store, Trash2 } from 'lucide-react';
import { useEffect, useId, useRef, useState } from 'react';
import { categoryLabel } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { Select } from '../../app/ui/Select';
import { useReturnFocus } from '../../app/ui/useReturnFocus';
import { moveTargets, rulesInto } from './catalog';
import type { CategorySummary, Merchant, Rule } from './types';
import { deleteConsequence, routingPreview, transactionsText } from './wording';
import './rules.css';

export interface CategoryPanelProps {
  category: CategorySummary;
  summaries: readonly CategorySummary[];
  rules: readonly Rule[];
  merchants: readonly Merchant[];
  /** The rule whose change is running. */
  busyRule: string | null;
  /** A new rule is being saved. */
  routing: boolean;
  onMove: (rule: Rule, category: string) => void;
  onDeleteRule: (rule: Rule) => void;
  /** Creates the rule; resolves whether it was saved. */
  onRoute: (merchant: Merchant) => Promise<boolean>;
  onDeleteCategory: () => void;
}

/** One category: its figures, the merchants routed into it, routing another, deleting it. */
export function CategoryPanel({
  category,
  summaries,
  rules,
  merchants,
  busyRule,
  routing,
  onMove,
  onDeleteRule,
  onRoute,
  onDeleteCategory,
}: CategoryPanelProps) {
  const headingId = useId();
  const [formOpen, setFormOpen] = useState(false);
  const routeOpenRef = useRef<HTMLButtonElement>(null);
  useReturnFocus(formOpen, routeOpenRef);
  const label = categoryLabel(category.name);
  const routed = rulesInto(rules, category.name);
  const routedCount = routed.reduce((sum, rule) => sum + rule.matchCount, 0);

  return (
    <section className="rules-panel" aria-labelledby={headingId}>
      <div className="rules-panel-head">
        <h2 className="rules-panel-title" id={headingId}>
          {label}
        </h2>
        {!category.custom && <span className="rules-tag">Plaid</span>}
      </div>

      <dl className="rules-figures">
        <div className="rules-figure">
          <dt>Transactions</dt>
          <dd className="num">{category.transactionCount.toLocaleString('en-US')}</dd>
        </div>
        <div className="rules-figure">
          <dt>Rules</dt>
          <dd className="num">{routed.length.toLocaleString('en-US')}</dd>
        </div>
        <div className="rules-figure">
          <dt>Routed by rule</dt>
          <dd className="num">{routedCount.toLocaleString('en-US')}</dd>
        </div>
      </dl>

      <div className="rules-merchants">
        <h3 className="rules-section-title">Merchants routed here</h3>
        {routed.length === 0 ? (
          <p className="rules-merchants-none">
            No merchants route here. Transactions land in {label} from Plaid or when you categorize
            them by hand.
          </p>
        ) : (
          <ul className="rules-rule-list">
            {routed.map((rule) => (
              <RuleRow
                key={rule.id}
                rule={rule}
                summaries={summaries}
                busy={busyRule === rule.id}
                onMove={onMove}
                onDelete={onDeleteRule}
              />
            ))}
          </ul>
        )}

        {formOpen ? (
          <RoutingForm
            category={category.name}
            merchants={merchants}
            saving={routing}
            onCancel={() => {
              setFormOpen(false);
            }}
            onRoute={async (merchant) => {
              if (await onRoute(merchant)) setFormOpen(false);
            }}
          />
        ) : (
          <Button
            ref={routeOpenRef}
            kind="secondary"
            className="rules-route-open"
            data-writes=""
            onClick={() => {
              setFormOpen(true);
            }}
          >
            <Plus aria-hidden="true" />
            Route a merchant here
          </Button>
        )}
      </div>

      <footer className="rules-panel-footer">
        {category.custom ? (
          <>
            <p className="rules-consequence">{deleteConsequence(category)}</p>
            <Button
              kind="secondary"
              className="rules-delete-category"
              data-writes=""
              onClick={onDeleteCategory}
            >
              <Trash2 aria-hidden="true" />
              Delete category
            </Button>
          </>
        ) : (
          <p className="rules-plaid-note">
            <Lock aria-hidden="true" />
            Plaid categories come with your transactions and can’t be deleted.
          </p>
        )}
      </footer>
    </section>
  );
}

function RuleRow({
  rule,
  summaries,
  busy,
  onMove,
  onDelete,
}: {
  rule: Rule;
  summaries: readonly CategorySummary[];
  busy: boolean;
  onMove: (rule: Rule, category: string) => void;
  onDelete: (rule: Rule) => void;
}) {
  return (
    <li className="rules-rule" data-busy={busy ? '' : undefined} aria-busy={busy || undefined}>
      <span className="rules-rule-icon" aria-hidden="true">
        <Store />
      </span>
      <span className="rules-rule-names">
        <span className="rules-rule-label">{rule.label}</span>
        <span className="rules-rule-count">{transactionsText(rule.matchCount)}</span>
      </span>
      <div className="rules-rule-move" data-writes="">
        <Select
          value={rule.category}
          options={moveTargets(rule, summaries)}
          label={`Category for ${rule.label}`}
          disabled={busy}
          onChange={(category) => {
            if (category !== rule.category) onMove(rule, category);
          }}
        />
      </div>
      <button
        type="button"
        className="rules-icon-button"
        data-writes=""
        aria-label={`Delete rule for ${rule.label}`}
        title="Delete rule"
        disabled={busy}
        onClick={() => {
          onDelete(rule);
        }}
      >
        <Trash2 aria-hidden="true" />
      </button>
    </li>
  );
}

function RoutingForm({
  category,
  merchants,
  saving,
  onCancel,
  onRoute,
}: {
  category: string;
  merchants: readonly Merchant[];
  saving: boolean;
  onCancel: () => void;
  onRoute: (merchant: Merchant) => Promise<void>;
}) {
  const selectId = useId();
  const rootRef = useRef<HTMLDivElement>(null);
  const [merchantKey, setMerchantKey] = useState('');
  const merchant = merchants.find((m) => m.merchantKey === merchantKey);

  // It opens in place of its button: the focus moves in with it.
  useEffect(() => {
    rootRef.current?.querySelector<HTMLElement>('[role="combobox"], button')?.focus();
  }, []);

  if (merchants.length === 0) {
    return (
      <div ref={rootRef} className="rules-route" data-writes="">
        <p className="rules-route-none">Every merchant in your transactions already has a rule.</p>
        <div className="rules-route-actions">
          <Button kind="secondary" onClick={onCancel}>
            Cancel
          </Button>
        </div>
      </div>
    );
  }

  const options = [
    { value: '', label: 'Choose a merchant…' },
    ...merchants.map((m) => ({
      value: m.merchantKey,
      label: `${m.label} · ${m.transactionCount.toLocaleString('en-US')}`,
    })),
  ];
  return (
    <div ref={rootRef} className="rules-route" data-writes="">
      <div className="field">
        <label className="field-label" htmlFor={selectId}>
          Merchant
        </label>
        <Select
          id={selectId}
          value={merchantKey}
          options={options}
          label="Merchant"
          disabled={saving}
          onChange={setMerchantKey}
        />
      </div>
      <div aria-live="polite">
        {merchant && <p className="rules-route-preview">{routingPreview(merchant, category)}</p>}
      </div>
      <div className="rules-route-actions">
        <Button kind="secondary" onClick={onCancel}>
          Cancel
        </Button>
        <Button
          kind="primary"
          disabled={!merchant || saving}
          onClick={() => {
            if (merchant) void onRoute(merchant);
          }}
        >
          {saving ? 'Routing…' : 'Route it here'}
        </Button>
      </div>
    </div>
  );
}
