import { CreditCard } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Link } from 'react-router';
import { errorMessage } from '../../api';
import { EmptyState } from '../../app/ui/EmptyState';
import { LoadingLine } from '../../app/ui/LoadingLine';
import { busyAs, useAction } from '../../app/ui/useAction';
import { loadDebts, saveLiability, savePlan } from './api';
import { DebtCard, DebtEditor } from './DebtCard';
import { PayTableView, ScheduleView } from './PaySchedule';
import { buildPlan } from './payoff';
import { PlanControls } from './PlanControls';
import { plansDiffer, reorder, storedPlanOf, toggleMinimumOnly } from './plan';
import { Timeline } from './Timeline';
import { timelineSpan } from './timeline';
import type { Debt, DebtsResponse, WorkingPlan } from './types';
import { composition, summaryFigures } from './wording';
import './debts.css';

function Summary({ data }: { data: DebtsResponse }) {
  const segments = composition(data);
  return (
    <section className="debt-summary" aria-label="Debts summary">
      <dl className="debt-summary-figures">
        {summaryFigures(data).map((figure) => (
          <div key={figure.label}>
            <dt>{figure.label}</dt>
            <dd className={figure.tone === 'negative' ? 'debt-tone-negative' : undefined}>
              {figure.value}
            </dd>
          </div>
        ))}
      </dl>
      {segments.length > 0 && (
        <>
          <div className="debt-composition" aria-hidden="true">
            {segments.map((segment, i) => (
              <span
                key={segment.accountId}
                className="debt-composition-part"
                style={{
                  width: `${String(segment.share * 100)}%`,
                  opacity: 1 - (0.7 * i) / Math.max(1, segments.length - 1),
                }}
              />
            ))}
          </div>
          <ul className="debt-legend" aria-label="Share of what is owed">
            {segments.map((segment, i) => (
              <li key={segment.accountId}>
                <span
                  className="debt-swatch debt-composition-part"
                  style={{ opacity: 1 - (0.7 * i) / Math.max(1, segments.length - 1) }}
                  aria-hidden="true"
                />
                {segment.name} {segment.percent}%
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}

/** Every debt of the household, what it costs, and the payoff plan with its timeline and schedule. */
export default function DebtsPage() {
  const { run } = useAction();
  const [data, setData] = useState<DebtsResponse | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [plan, setPlan] = useState<WorkingPlan | null>(null);
  const [editing, setEditing] = useState<string | null>(null);
  const [busy, setBusy] = useState<string | null>(null);

  const loads = useRef(0);
  const shown = useRef(false);
  /** Loads the debts; `keepPlan` keeps the working plan (after a debt edit). */
  const load = useCallback((keepPlan: boolean) => {
    const id = ++loads.current;
    return loadDebts().then(
      (answer) => {
        if (!shown.current || id !== loads.current) return;
        setData(answer);
        setError(null);
        setPlan((current) => (keepPlan && current ? current : storedPlanOf(answer)));
      },
      (failure: unknown) => {
        if (!shown.current || id !== loads.current) return;
        setError(errorMessage(failure));
      },
    );
  }, []);
  useEffect(() => {
    shown.current = true;
    void load(false);
    return () => {
      shown.current = false;
    };
  }, [load]);

  const stored = useMemo(() => (data ? storedPlanOf(data) : null), [data]);
  const debtsById = useMemo(
    () => new Map<string, Debt>(data?.debts.map((debt) => [debt.accountId, debt]) ?? []),
    [data],
  );
  // The plan and its schedule are recomputed only when the data or the working plan change.
  const result = useMemo(
    () => (data && plan ? buildPlan(data.debts, plan, data.today) : null),
    [data, plan],
  );
  const span = useMemo(
    () => (result && data ? timelineSpan(result.figures, data.today) : null),
    [result, data],
  );
  const saving = busy === 'plan';

  if (error !== null && data === null) {
    return (
      <div className="debts-page" data-tour="debts">
        <h1 className="visually-hidden">Debts</h1>
        <p className="debt-error" role="alert">
          {error}
        </p>
      </div>
    );
  }
  if (!data || !plan || !result || !stored || !span) {
    return (
      <div className="debts-page" data-tour="debts">
        <h1 className="visually-hidden">Debts</h1>
        <LoadingLine>Loading debts…</LoadingLine>
      </div>
    );
  }
  if (data.debts.length === 0) {
    return (
      <div className="debts-page" data-tour="debts">
        <h1 className="visually-hidden">Debts</h1>
        <EmptyState
          icon={<CreditCard />}
          title="No debt detail yet."
          text="Fenmor reads rates and due dates through Plaid’s liabilities product. An institution linked before that product was requested must be reconnected once."
        >
          <Link className="button" data-kind="secondary" to="/accounts">
            Go to Accounts
          </Link>
        </EmptyState>
      </div>
    );
  }

  const { figures, schedule } = result;
  const lanesById = new Map(figures.lanes.map((lane) => [lane.accountId, lane]));
  const changed = plansDiffer(plan, stored);
  const firstMonth = schedule.months[0];

  return (
    <div className="debts-page" data-tour="debts">
      <h1 className="debt-page-title">Debts</h1>
      <Summary data={data} />

      <section className="debt-cards" aria-label="Debts">
        {data.debts.map((debt) =>
          editing === debt.accountId ? (
            <DebtEditor
              key={debt.accountId}
              debt={debt}
              saving={busy === debt.accountId}
              onCancel={() => {
                setEditing(null);
              }}
              onSave={(fields) => {
                void run(
                  async () => {
                    await saveLiability(debt, fields);
                    setEditing(null);
                    await load(true);
                  },
                  'Debt saved',
                  { busy: busyAs(setBusy, debt.accountId) },
                );
              }}
            />
          ) : (
            <DebtCard
              key={debt.accountId}
              debt={debt}
              lane={lanesById.get(debt.accountId)}
              today={data.today}
              onEdit={() => {
                setEditing(debt.accountId);
              }}
            />
          ),
        )}
      </section>

      <PlanControls
        figures={figures}
        strategy={plan.strategy}
        extraCents={plan.extraCents}
        storedExtraCents={stored.extraCents}
        changed={changed}
        saving={saving}
        onStrategy={(strategy) => {
          setPlan({ ...plan, strategy });
        }}
        onExtra={(extraCents) => {
          setPlan((current) => (current ? { ...current, extraCents } : current));
        }}
        onReset={() => {
          setPlan(stored);
        }}
        onSave={() => {
          void run(
            async () => {
              const answer = await savePlan(plan);
              setData(answer);
              setPlan(storedPlanOf(answer));
            },
            'Payoff plan saved',
            { busy: busyAs(setBusy, 'plan') },
          );
        }}
      />

      <Timeline
        figures={figures}
        schedule={schedule}
        debts={debtsById}
        span={span}
        strategy={plan.strategy}
        saving={saving}
        onReorder={(positioned) => {
          setPlan((current) => (current ? reorder(current, positioned) : current));
        }}
        onToggleMinimumOnly={(accountId) => {
          setPlan((current) => (current ? toggleMinimumOnly(current, accountId) : current));
        }}
      />

      {firstMonth && (
        <>
          <PayTableView
            month={firstMonth}
            previous={null}
            first
            lanes={figures.lanes}
            debts={debtsById}
            extraCents={plan.extraCents}
            level="h2"
          />
          <ScheduleView
            months={schedule.months}
            lanes={figures.lanes}
            debts={debtsById}
            debtFreeMonth={figures.debtFreeMonth}
            extraCents={plan.extraCents}
          />
        </>
      )}
    </div>
  );
}
