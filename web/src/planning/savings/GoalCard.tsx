import { ArrowDown, ArrowUp, MoreHorizontal } from 'lucide-react';
import { formatMoney } from '../../app/format';
import { MenuButton } from '../../app/ui/MenuButton';
import type { Goal } from './types';
import { goalBadge, goalStatus, wantedBy } from './wording';
import './savings.css';

const MOVES = [
  { step: -1, word: 'up', Icon: ArrowUp },
  { step: 1, word: 'down', Icon: ArrowDown },
] as const;

interface GoalCardProps {
  goal: Goal;
  /** Its place in the order, from 1. */
  rank: number;
  first: boolean;
  last: boolean;
  fillingId: string | null;
  observedMonthlyCents: number | null;
  onMove: (step: -1 | 1) => void;
  onEdit: () => void;
  onDelete: () => void;
}

/** One goal: its rank, name and badge, how full it is and what it needs, and its controls. */
export function GoalCard({
  goal,
  rank,
  first,
  last,
  fillingId,
  observedMonthlyCents,
  onMove,
  onEdit,
  onDelete,
}: GoalCardProps) {
  const status = goalStatus(goal, observedMonthlyCents);
  const filling = goal.id === fillingId;
  const share = Math.min(goal.allocatedCents / goal.targetCents, 1) * 100;
  return (
    <li className="savings-goal" data-filling={filling ? '' : undefined} aria-label={goal.name}>
      <span className="savings-rank" aria-label={`Priority ${String(rank)}`}>
        {rank}
      </span>
      <div className="savings-goal-main">
        <div className="savings-goal-head">
          <h3 className="savings-goal-name">{goal.name}</h3>
          <span className="savings-badge" data-tone={status.tone}>
            {goalBadge(goal, fillingId)}
          </span>
        </div>
        <div
          className="savings-bar"
          role="progressbar"
          aria-label={`${goal.name} funded`}
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(share)}
        >
          <span
            className="savings-bar-fill"
            data-complete={goal.complete ? '' : undefined}
            style={{ width: `${String(share)}%` }}
          />
        </div>
        <p className="savings-goal-line">
          {goal.complete ? (
            `${formatMoney(goal.allocatedCents)} set aside`
          ) : (
            <>
              {`${formatMoney(goal.allocatedCents)} of ${formatMoney(goal.targetCents)} · `}
              <span className="savings-status" data-tone={status.tone}>
                {status.text}
              </span>
            </>
          )}
        </p>
      </div>
      <div className="savings-goal-side">
        <span className="savings-goal-target num">{formatMoney(goal.targetCents)}</span>
        <span className="savings-goal-date">{wantedBy(goal)}</span>
      </div>
      <div className="savings-goal-actions">
        {MOVES.map(({ step, word, Icon }) => (
          <button
            key={word}
            type="button"
            className="icon-button"
            data-writes=""
            aria-label={`Move ${goal.name} ${word}`}
            disabled={step < 0 ? first : last}
            onClick={() => {
              onMove(step);
            }}
          >
            <Icon aria-hidden="true" />
          </button>
        ))}
        <span data-writes="">
          <MenuButton
            kind="quiet"
            className="savings-actions-button"
            label={`Actions for ${goal.name}`}
            items={[
              { key: 'edit', label: 'Edit goal…', onSelect: onEdit },
              { key: 'delete', label: 'Delete', tone: 'negative', onSelect: onDelete },
            ]}
          >
            <MoreHorizontal aria-hidden="true" />
          </MenuButton>
        </span>
      </div>
    </li>
  );
}
