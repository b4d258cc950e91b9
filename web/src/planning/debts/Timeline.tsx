import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type Announcements,
  type DragEndEvent,
} from '@dnd-kit/core';
import {
  arrayMove,
  SortableContext,
  sortableKeyboardCoordinates,
  useSortable,
  verticalListSortingStrategy,
} from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { GripVertical } from 'lucide-react';
import { useMemo, useRef, useState } from 'react';
import type { Lane, PlanFigures, Schedule } from './payoff';
import type { Debt, Strategy } from './types';
import {
  axisLabels,
  balanceChart,
  CHART,
  freedLabel,
  laneEnd,
  laneSegments,
  laneSubline,
  readTimelineView,
  writeTimelineView,
  type Span,
  type TimelineView,
} from './timeline';
import { rateText } from './wording';
import './debts.css';

interface TimelineProps {
  figures: PlanFigures;
  schedule: Schedule;
  debts: ReadonlyMap<string, Debt>;
  span: Span;
  strategy: Strategy;
  saving: boolean;
  onReorder: (positioned: string[]) => void;
  onToggleMinimumOnly: (accountId: string) => void;
}

const pct = (fraction: number) => `${String(fraction * 100)}%`;

function Axis({ span }: { span: Span }) {
  return (
    <div className="debt-axis" aria-hidden="true">
      {axisLabels(span).map((label) => (
        <span
          key={`${label.text}-${String(label.at)}`}
          className={`debt-axis-label debt-axis-${label.align}`}
          style={{ left: pct(label.at) }}
        >
          {label.text}
        </span>
      ))}
    </div>
  );
}

interface RowProps {
  lane: Lane;
  lanes: readonly Lane[];
  debt: Debt | undefined;
  debts: ReadonlyMap<string, Debt>;
  span: Span;
  handle: 'drag' | 'space' | 'none';
  saving: boolean;
  onToggleMinimumOnly: (accountId: string) => void;
}

function LaneRow({
  lane,
  lanes,
  debt,
  debts,
  span,
  handle,
  saving,
  onToggleMinimumOnly,
}: RowProps) {
  const {
    attributes,
    listeners,
    setNodeRef,
    setActivatorNodeRef,
    transform,
    transition,
    isDragging,
  } = useSortable({
    id: lane.accountId,
    disabled: handle !== 'drag' || saving,
  });
  const name = debt?.name ?? '';
  const sub = debt ? laneSubline(lane, debt, rateText(debt.effectiveAprBps)) : null;
  const freed = freedLabel(lane, lanes, debts, span);
  const style =
    lane.position === null
      ? undefined
      : { transform: CSS.Translate.toString(transform), transition };
  return (
    <li
      ref={lane.position === null ? undefined : setNodeRef}
      className="debt-lane"
      data-dragging={isDragging ? '' : undefined}
      style={style}
    >
      <div className="debt-lane-head">
        {handle === 'drag' ? (
          <button
            type="button"
            className="debt-lane-handle"
            aria-label={`Drag ${name}`}
            disabled={saving}
            {...attributes}
            {...listeners}
            ref={setActivatorNodeRef}
          >
            <GripVertical aria-hidden="true" />
          </button>
        ) : handle === 'space' ? (
          <span className="debt-lane-handle-space" aria-hidden="true" />
        ) : null}
        {lane.position === null ? (
          <span className="debt-lane-dot" aria-hidden="true" />
        ) : (
          <span className="debt-lane-position">
            <span className="visually-hidden">Position </span>
            {lane.position}
          </span>
        )}
        <div className="debt-lane-text">
          <span className="debt-lane-name" data-muted={lane.minimumOnly ? '' : undefined}>
            {name}
          </span>
          {sub && (
            <span className={sub.warning ? 'debt-lane-sub debt-tone-warning' : 'debt-lane-sub'}>
              {sub.text}
            </span>
          )}
        </div>
        {lane.reason !== 'unknown_minimum' && (
          <button
            type="button"
            className="debt-toggle"
            aria-pressed={lane.minimumOnly}
            aria-label={`Min only for ${name}`}
            disabled={saving}
            onClick={() => {
              onToggleMinimumOnly(lane.accountId);
            }}
          >
            Min only
          </button>
        )}
      </div>
      <div
        className="debt-lane-track"
        data-empty={lane.reason === 'unknown_minimum' ? '' : undefined}
      >
        {laneSegments(lane, span).map((segment) => (
          <span
            key={segment.kind}
            className={`debt-segment debt-segment-${segment.kind}`}
            style={{ left: pct(segment.from), width: pct(segment.to - segment.from) }}
          />
        ))}
        {freed && (
          <span className="debt-lane-freed" style={{ left: pct(freed.at) }}>
            {freed.text}
          </span>
        )}
      </div>
      <span className="debt-lane-end">{laneEnd(lane)}</span>
    </li>
  );
}

function LanesView({
  figures,
  debts,
  span,
  strategy,
  saving,
  onReorder,
  onToggleMinimumOnly,
}: Omit<TimelineProps, 'schedule'>) {
  const positioned = figures.lanes.filter((lane) => lane.position !== null);
  const others = figures.lanes.filter((lane) => lane.position === null);
  const ids = positioned.map((lane) => lane.accountId);
  const custom = strategy === 'CUSTOM';
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 4 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const nameOf = (id: string | number) => debts.get(String(id))?.name ?? '';
  // The row is over itself the moment it is picked up; that says nothing the pick-up did not.
  const pickedUp = useRef(false);
  const announcements: Announcements = {
    onDragStart: ({ active }) => {
      pickedUp.current = true;
      return `Picked up ${nameOf(active.id)}.`;
    },
    onDragOver: ({ active, over }) => {
      const first = pickedUp.current;
      pickedUp.current = false;
      if (first && over?.id === active.id) return undefined;
      return over
        ? `${nameOf(active.id)} is over ${nameOf(over.id)}.`
        : `${nameOf(active.id)} is not over a debt.`;
    },
    onDragEnd: ({ active, over }) =>
      over
        ? `${nameOf(active.id)} dropped at ${nameOf(over.id)}.`
        : `${nameOf(active.id)} dropped.`,
    onDragCancel: ({ active }) => `Dragging ${nameOf(active.id)} was cancelled.`,
  };
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (!over || over.id === active.id) return;
    const from = ids.indexOf(String(active.id));
    const to = ids.indexOf(String(over.id));
    if (from < 0 || to < 0) return;
    onReorder(arrayMove(ids, from, to));
  };
  const row = (lane: Lane, handle: RowProps['handle']) => (
    <LaneRow
      key={lane.accountId}
      lane={lane}
      lanes={figures.lanes}
      debt={debts.get(lane.accountId)}
      debts={debts}
      span={span}
      handle={handle}
      saving={saving}
      onToggleMinimumOnly={onToggleMinimumOnly}
    />
  );
  return (
    <>
      <DndContext
        sensors={sensors}
        collisionDetection={closestCenter}
        accessibility={{
          announcements,
          screenReaderInstructions: {
            draggable:
              'To pick up a debt, press Space or Enter. Use the arrow keys to move it, Space or Enter to drop it, Escape to cancel.',
          },
        }}
        onDragEnd={onDragEnd}
      >
        <SortableContext
          items={ids}
          strategy={verticalListSortingStrategy}
          disabled={!custom || saving}
        >
          <ol className="debt-lanes" aria-label="Debts that take extra, in payoff order">
            {positioned.map((lane) => row(lane, custom ? 'drag' : 'none'))}
          </ol>
        </SortableContext>
      </DndContext>
      {others.length > 0 && (
        <ul className="debt-lanes" aria-label="Debts paid their minimum">
          {others.map((lane) => row(lane, custom ? 'space' : 'none'))}
        </ul>
      )}
      <ul className="debt-legend" aria-label="Legend">
        <li>
          <span className="debt-swatch debt-segment-minimum" aria-hidden="true" />
          Minimum only
        </li>
        <li>
          <span className="debt-swatch debt-segment-extra" aria-hidden="true" />
          Extra goes here
        </li>
        <li>
          <span className="debt-swatch debt-segment-boost" aria-hidden="true" />
          Extra plus freed minimums
        </li>
      </ul>
    </>
  );
}

function BalanceView({
  figures,
  schedule,
  debts,
  span,
}: Pick<TimelineProps, 'figures' | 'schedule' | 'debts' | 'span'>) {
  const chart = useMemo(
    () => balanceChart(figures.lanes, debts, schedule.months, schedule.baseline, span),
    [figures.lanes, debts, schedule, span],
  );
  if (!chart) return null;
  const right = CHART.left + CHART.plotWidth;
  const bottom = CHART.top + CHART.plotHeight;
  return (
    <div className="debt-chart">
      <svg
        viewBox={`0 0 ${String(CHART.width)} ${String(CHART.height)}`}
        role="img"
        aria-label="Total owed over time"
      >
        {chart.yLabels.map((label) => (
          <g key={label.y}>
            <line
              className="debt-chart-grid"
              x1={CHART.left}
              x2={right}
              y1={label.y}
              y2={label.y}
            />
            <text className="debt-chart-text" x={CHART.left - 8} y={label.y + 4} textAnchor="end">
              {label.text}
            </text>
          </g>
        ))}
        {chart.bands.map((band) => (
          <path
            key={band.accountId}
            className="debt-chart-band"
            d={band.path}
            fillOpacity={band.opacity}
          />
        ))}
        <path className="debt-chart-baseline" d={chart.baseline} />
        {chart.markers.map((marker) => (
          <g key={marker.accountId}>
            <line
              className="debt-chart-marker"
              x1={marker.x}
              x2={marker.x}
              y1={CHART.top}
              y2={bottom}
            />
            <text
              className="debt-chart-text"
              x={marker.leftOfLine ? marker.x - 4 : marker.x + 4}
              y={CHART.top + 12 + marker.row * 16}
              textAnchor={marker.leftOfLine ? 'end' : 'start'}
            >
              {marker.label}
            </text>
          </g>
        ))}
        {chart.xLabels.map((label) => (
          <text
            key={`${label.text}-${String(label.x)}`}
            className="debt-chart-text"
            x={label.x}
            y={CHART.height - 12}
            textAnchor={
              label.align === 'start' ? 'start' : label.align === 'end' ? 'end' : 'middle'
            }
          >
            {label.text}
          </text>
        ))}
      </svg>
      <ul className="debt-legend" aria-label="Legend">
        {chart.bands.map((band) => (
          <li key={band.accountId}>
            <span
              className="debt-swatch debt-chart-swatch"
              style={{ opacity: band.opacity }}
              aria-hidden="true"
            />
            {band.name}
          </li>
        ))}
        <li>
          <span className="debt-swatch debt-chart-swatch-baseline" aria-hidden="true" />
          Minimums only
        </li>
      </ul>
    </div>
  );
}

/** The payoff timeline: lanes per debt (with the custom order and minimum-only toggles) or the balance chart. */
export function Timeline(props: TimelineProps) {
  const [view, setView] = useState<TimelineView>(readTimelineView);
  const choose = (next: TimelineView) => {
    setView(next);
    writeTimelineView(next);
  };
  return (
    <section className="debt-timeline" aria-label="Payoff timeline">
      <div className="debt-timeline-head">
        <div className="debt-views" role="group" aria-label="Timeline view">
          <button
            type="button"
            className="debt-toggle"
            aria-pressed={view === 'lanes'}
            disabled={props.saving}
            onClick={() => {
              choose('lanes');
            }}
          >
            Lanes
          </button>
          <button
            type="button"
            className="debt-toggle"
            aria-pressed={view === 'balance'}
            disabled={props.saving}
            onClick={() => {
              choose('balance');
            }}
          >
            Balance
          </button>
        </div>
        {view === 'lanes' && (
          <div className="debt-timeline-axis">
            <Axis span={props.span} />
            <span className="debt-lane-end debt-axis-title">Clears</span>
          </div>
        )}
      </div>
      {view === 'lanes' ? <LanesView {...props} /> : <BalanceView {...props} />}
    </section>
  );
}
