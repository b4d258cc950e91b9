import { PiggyBank, Target, TriangleAlert } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../api';
import { formatMoney } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { ConfirmDialog } from '../../app/ui/ConfirmDialog';
import { EmptyState } from '../../app/ui/EmptyState';
import { LoadError } from '../../app/ui/LoadError';
import { LoadingLine } from '../../app/ui/LoadingLine';
import { useAction } from '../../app/ui/useAction';
import { addGoal, deleteGoal, editGoal, loadSavings, reorderGoals, setPool } from './api';
import { GoalCard } from './GoalCard';
import { GoalDialog } from './GoalDialog';
import { PoolDialog } from './PoolDialog';
import { movedGoal } from './rules';
import type { Goal, Savings } from './types';
import { fallingWarning, fillingGoalId, trendFigure } from './wording';
import './savings.css';

type Dialog =
  { kind: 'goal'; goal?: Goal } | { kind: 'pool' } | { kind: 'delete'; goal: Goal } | null;

function Summary({ data, onPool }: { data: Savings; onPool: () => void }) {
  const trend = trendFigure(data);
  const inPool = data.accounts.filter((account) => account.inPool).length;
  return (
    <section className="savings-summary" aria-label="Summary">
      <dl className="savings-figures">
        <div className="savings-figure">
          <dt>Pooled</dt>
          <dd className="num">{formatMoney(data.poolCents)}</dd>
        </div>
        <div className="savings-figure">
          <dt>{trend.caption}</dt>
          <dd className={trend.negative ? 'num negative' : 'num'}>{trend.text}</dd>
        </div>
        <div className="savings-figure">
          <dt>Committed</dt>
          <dd className="num">{formatMoney(data.allocatedCents)}</dd>
        </div>
        <div className="savings-figure">
          <dt>Free</dt>
          <dd className="num">{formatMoney(Math.max(data.unallocatedCents, 0))}</dd>
        </div>
        <div className="savings-figure">
          <dt>Accounts</dt>
          <dd>
            <Button kind="secondary" className="savings-pool-button" onClick={onPool}>
              {`${String(inPool)} of ${String(data.accounts.length)}`}
            </Button>
          </dd>
        </div>
      </dl>
    </section>
  );
}

/**
 * Savings goals in priority order, filled on paper from a pool of the household's accounts. Every
 * write answers the whole savings, which replaces the page's data; a failed write puts back the
 * data as it stood before.
 */
export default function SavingsPage() {
  const { run } = useAction();
  const [data, setData] = useState<Savings | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const [busy, setBusy] = useState(false);
  const [dialog, setDialog] = useState<Dialog>(null);

  const shown = useRef(false);
  const loads = useRef(0);
  const current = useRef<Savings | null>(null);
  useEffect(() => {
    current.current = data;
  }, [data]);

  const load = useCallback(() => {
    const id = ++loads.current;
    loadSavings().then(
      (answer) => {
        if (!shown.current || id !== loads.current) return;
        setData(answer);
        setError(null);
        setLoading(false);
      },
      (failure: unknown) => {
        if (!shown.current || id !== loads.current) return;
        setError(errorMessage(failure));
        setLoading(false);
      },
    );
  }, []);
  useEffect(() => {
    shown.current = true;
    load();
    return () => {
      shown.current = false;
    };
  }, [load]);

  // One savings write at a time; a second is ignored while one runs.
  const writing = useRef(false);
  const write = async (
    work: () => Promise<Savings>,
    message: string,
    optimistic?: Savings,
  ): Promise<boolean> => {
    const before = current.current;
    if (writing.current || !before) return false;
    writing.current = true;
    // A load still on its way would bring the state from before this write.
    loads.current++;
    setLoading(false);
    if (optimistic) setData(optimistic);
    const result = await run(work, message, { busy: setBusy });
    writing.current = false;
    if (!shown.current) return false;
    setData(result.ok ? result.value : before);
    return result.ok;
  };

  const move = (goal: Goal, step: -1 | 1) => {
    if (!data || writing.current) return;
    const moved = movedGoal(data, goal.id, step);
    if (!moved) return;
    const ids = moved.goals.map((item) => item.id);
    void write(() => reorderGoals(ids), 'Order saved', moved);
  };

  const closeDialog = () => {
    setDialog(null);
  };

  const addButton = (
    <Button
      kind="primary"
      data-demo="add-goal"
      onClick={() => {
        setDialog({ kind: 'goal' });
      }}
    >
      + Add goal
    </Button>
  );

  const body = () => {
    if (error !== null) {
      return (
        <LoadError
          title="Couldn't load savings."
          message={error}
          retrying={loading}
          onRetry={() => {
            setLoading(true);
            load();
          }}
        />
      );
    }
    if (!data) return <LoadingLine>Loading savings…</LoadingLine>;
    const warning = fallingWarning(data);
    const fillingId = fillingGoalId(data.goals);
    const poolEmpty = !data.accounts.some((account) => account.inPool);
    return (
      <div className={loading ? 'savings-body savings-loading' : 'savings-body'}>
        <Summary
          data={data}
          onPool={() => {
            setDialog({ kind: 'pool' });
          }}
        />
        {warning && (
          <p className="savings-warning" role="note">
            <TriangleAlert aria-hidden="true" />
            {warning}
          </p>
        )}
        {poolEmpty && data.goals.length === 0 ? (
          <EmptyState
            icon={<PiggyBank />}
            title="Pick your savings accounts"
            text="Goals draw from the accounts you choose."
          >
            <Button
              kind="primary"
              onClick={() => {
                setDialog({ kind: 'pool' });
              }}
            >
              Choose accounts
            </Button>
          </EmptyState>
        ) : data.goals.length === 0 ? (
          <EmptyState
            icon={<Target />}
            title="No goals yet."
            text="The pool fills your goals one after another, in the order you set."
          >
            {addButton}
          </EmptyState>
        ) : (
          <>
            <ol className="savings-goals" aria-label="Goals">
              {data.goals.map((goal, index) => (
                <GoalCard
                  key={goal.id}
                  goal={goal}
                  rank={index + 1}
                  first={index === 0}
                  last={index === data.goals.length - 1}
                  fillingId={fillingId}
                  observedMonthlyCents={data.observedMonthlyCents}
                  onMove={(step) => {
                    move(goal, step);
                  }}
                  onEdit={() => {
                    setDialog({ kind: 'goal', goal });
                  }}
                  onDelete={() => {
                    setDialog({ kind: 'delete', goal });
                  }}
                />
              ))}
            </ol>
            <div className="savings-add">{addButton}</div>
          </>
        )}
      </div>
    );
  };

  return (
    <div className="savings-page" data-tour="savings">
      <header className="savings-header">
        <h1>Savings</h1>
      </header>
      {body()}
      {dialog?.kind === 'goal' && (
        <GoalDialog
          {...(dialog.goal ? { goal: dialog.goal } : {})}
          busy={busy}
          onClose={closeDialog}
          onSubmit={(fields) => {
            const editing = dialog.goal;
            return write(
              () => (editing ? editGoal(editing.id, fields) : addGoal(fields)),
              'Goal saved',
            );
          }}
        />
      )}
      {dialog?.kind === 'pool' && data && (
        <PoolDialog
          accounts={data.accounts}
          busy={busy}
          onClose={closeDialog}
          onSubmit={(accountIds) => write(() => setPool(accountIds), 'Savings updated')}
        />
      )}
      {dialog?.kind === 'delete' && (
        <ConfirmDialog
          title={`Delete ${dialog.goal.name}?`}
          body="The goal goes away. The money stays where it is."
          confirmLabel={busy ? 'Deleting…' : 'Delete'}
          busy={busy}
          onCancel={closeDialog}
          onConfirm={() => {
            const { id } = dialog.goal;
            void write(() => deleteGoal(id), 'Goal deleted').then((deleted) => {
              if (deleted) setDialog(null);
            });
          }}
        />
      )}
    </div>
  );
}
