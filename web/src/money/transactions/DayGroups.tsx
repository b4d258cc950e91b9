import { formatMoney } from '../../app/format';
import { dayHeading, groupByDay } from './days';
import { TransactionRow, type TransactionRowMenu } from './TransactionRow';
import type { Transaction } from './types';
import './transactions.css';

export interface DayGroupsProps {
  rows: readonly Transaction[];
  today: string;
  selectedIds: ReadonlySet<string>;
  busyId: string | null;
  onToggleSelect: (id: string, shift: boolean) => void;
  onOpen: (id: string) => void;
  /** The actions menu of each row. */
  menuFor: (row: Transaction) => TransactionRowMenu;
}

/** The page's rows under a heading per day, with the day's total. */
export function DayGroups({
  rows,
  today,
  selectedIds,
  busyId,
  onToggleSelect,
  onOpen,
  menuFor,
}: DayGroupsProps) {
  return (
    <div className="txn-days">
      {groupByDay(rows).map((group) => {
        const headingId = `txn-day-${group.date}`;
        return (
          <section key={group.date} className="txn-day-group" aria-labelledby={headingId}>
            <h2 className="txn-day-heading">
              <span id={headingId}>{dayHeading(group.date, today)}</span>
              <span
                className={
                  group.totalCents > 0 ? 'txn-day-total num positive' : 'txn-day-total num'
                }
              >
                {formatMoney(group.totalCents)}
              </span>
            </h2>
            <ul className="txn-rows">
              {group.rows.map((row) => (
                <TransactionRow
                  key={row.id}
                  transaction={row}
                  selected={selectedIds.has(row.id)}
                  busy={busyId === row.id}
                  onToggleSelect={(shift) => {
                    onToggleSelect(row.id, shift);
                  }}
                  onOpen={() => {
                    onOpen(row.id);
                  }}
                  menu={menuFor(row)}
                />
              ))}
            </ul>
          </section>
        );
      })}
    </div>
  );
}
