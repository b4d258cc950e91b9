import type { CategorySummary, Rule } from './types';
import { routedPercent, routingFigures, routingLine } from './wording';
import './rules.css';

/** The page title, what rules do, and how much of the ledger they route. */
export function RulesHeader({
  rules,
  summaries,
}: {
  rules: readonly Rule[];
  summaries: readonly CategorySummary[];
}) {
  const figures = routingFigures(rules, summaries);
  const percent = routedPercent(figures);
  return (
    <header className="rules-header">
      <h1 className="rules-title">Categories &amp; Rules</h1>
      <p className="rules-intro">
        A rule points a merchant at one of your categories, now and on every sync. Categories you
        set by hand are never overwritten.
      </p>
      {rules.length > 0 && (
        <div className="rules-progress">
          <p className="rules-progress-line">{routingLine(figures)}</p>
          <div className="rules-progress-meter">
            <div
              className="rules-progress-track"
              role="progressbar"
              aria-label="Transactions routed by rules"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={percent}
            >
              <div
                className="rules-progress-fill"
                style={{ width: `${String(Math.min(percent, 100))}%` }}
              />
            </div>
            <span className="rules-progress-value num" aria-hidden="true">
              {percent}%
            </span>
          </div>
        </div>
      )}
    </header>
  );
}
