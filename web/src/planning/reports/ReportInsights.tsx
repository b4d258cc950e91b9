import {
  CircleOff,
  CirclePlus,
  Landmark,
  PiggyBank,
  Repeat,
  Store,
  Target,
  TrendingDown,
  TrendingUp,
  TriangleAlert,
  type LucideIcon,
} from 'lucide-react';
import { useEffect, useState } from 'react';
import { Link } from 'react-router';
import { loadMonthInsights } from './api';
import { insightCount, insightSections, insightSummary, type InsightIcon } from './rules';
import type { MonthInsights } from './types';
import '../planning.css';
import './reports.css';

const ICONS: Record<InsightIcon, LucideIcon> = {
  rising: TrendingUp,
  falling: TrendingDown,
  'new-merchant': Store,
  'large-transaction': TriangleAlert,
  'price-change': Repeat,
  'new-stream': CirclePlus,
  missed: CircleOff,
  'over-budget': TriangleAlert,
  'budgets-kept': Target,
  'savings-rate': PiggyBank,
  'net-worth': Landmark,
};

/** What changed in `month`. Shows nothing while it loads or when it cannot be loaded. */
export function ReportInsights({ month }: { month: string }) {
  const [insights, setInsights] = useState<MonthInsights | null>(null);

  useEffect(() => {
    let live = true;
    loadMonthInsights(month).then(
      (answer) => {
        if (live) setInsights(answer);
      },
      () => {
        if (live) setInsights(null);
      },
    );
    return () => {
      live = false;
    };
  }, [month]);

  if (!insights || insights.month !== month) return null;
  const count = insightCount(insights);
  return (
    <section
      className="report-insights planning-card"
      data-tour="report-insights"
      aria-labelledby="report-insights-title"
    >
      <header className="report-insights-head">
        <h2 id="report-insights-title" className="planning-card-title">
          Insights
        </h2>
        <span className="muted">{insightSummary(insights)}</span>
      </header>
      {count === 0 ? (
        <p className="muted">No notable changes this month.</p>
      ) : (
        insightSections(insights).map((section) => (
          <div key={section.title} className="report-insights-section">
            <h3>{section.title}</h3>
            <ul>
              {section.rows.map((row) => {
                const Icon = ICONS[row.icon];
                return (
                  <li key={row.key} className="report-insight">
                    <Icon
                      className={`report-insight-icon report-insight-${row.icon}`}
                      aria-hidden="true"
                    />
                    <span className="report-insight-text">
                      {row.link && <Link to={row.link.to}>{row.link.text}</Link>}
                      {row.text}
                    </span>
                    <span
                      className={
                        row.tone
                          ? `report-insight-value num ${row.tone}`
                          : 'report-insight-value num'
                      }
                    >
                      {row.value}
                    </span>
                  </li>
                );
              })}
            </ul>
          </div>
        ))
      )}
    </section>
  );
}
