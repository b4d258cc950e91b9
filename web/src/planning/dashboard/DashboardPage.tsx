import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorMessage, refreshOnReturn } from '../../api';
import { localDateKey } from '../../app/format';
import { LoadError } from '../../app/ui/LoadError';
import { netWorthSummary, type ManualAccountGroup, type PlaidItem } from '../../money/accounts';
import { loadItems, loadManualGroups } from '../../money/accounts/api';
import type { Transaction } from '../../money/transactions';
import { AccountsCard } from './AccountsCard';
import { loadCashFlow, loadCommitments, loadHistory, loadPace, loadRecent } from './api';
import { CashFlowView, CommitmentsView, InsightCard, PaceView, type Loaded } from './InsightCards';
import { NetWorthHeader } from './NetWorthHeader';
import { RecentActivity } from './RecentActivity';
import type { CashFlow, Commitments, History, HistoryRange, Pace } from './types';
import '../planning.css';
import './dashboard.css';

function useInsight<T>(load: () => Promise<T>): Loaded<T> {
  const [loaded, setLoaded] = useState<Loaded<T>>({ state: 'loading' });
  useEffect(() => {
    let live = true;
    load().then(
      (value) => {
        if (live) setLoaded({ state: 'shown', value });
      },
      () => {
        if (live) setLoaded({ state: 'failed' });
      },
    );
    return () => {
      live = false;
    };
  }, [load]);
  return loaded;
}

/** The household's money at a glance: net worth, cash flow, commitments, pace, accounts and activity. */
export default function DashboardPage() {
  const [items, setItems] = useState<PlaidItem[] | null>(null);
  const [groups, setGroups] = useState<ManualAccountGroup[] | null>(null);
  const [manualError, setManualError] = useState<string | null>(null);
  // The rows of the latest answered search, with the (trimmed) text they answer.
  const [recent, setRecent] = useState<{ rows: Transaction[]; searched: string } | null>(null);
  const [search, setSearch] = useState('');
  const [range, setRange] = useState<HistoryRange>('1m');
  const [history, setHistory] = useState<History | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const shown = useRef(true);
  const historyRequest = useRef(0);
  const recentRequest = useRef(0);
  const rangeRef = useRef(range);
  const searchRef = useRef(search);

  const fetchHistory = useCallback((key: HistoryRange) => {
    const id = ++historyRequest.current;
    return loadHistory(key).then(
      (answer) => {
        if (shown.current && id === historyRequest.current) setHistory(answer);
      },
      (error: unknown) => {
        if (shown.current && id === historyRequest.current) setFailure(errorMessage(error));
      },
    );
  }, []);
  const fetchRecent = useCallback((text: string) => {
    const id = ++recentRequest.current;
    return loadRecent(text).then(
      (answer) => {
        if (shown.current && id === recentRequest.current) {
          setRecent({ rows: answer.rows, searched: text.trim() });
        }
      },
      (error: unknown) => {
        // An older search that fails after a newer one was sent changes nothing.
        if (shown.current && id === recentRequest.current) setFailure(errorMessage(error));
      },
    );
  }, []);
  const fetchManual = useCallback(
    () =>
      loadManualGroups().then(
        (answer) => {
          if (!shown.current) return;
          setGroups(answer);
          setManualError(null);
        },
        (error: unknown) => {
          if (shown.current) setManualError(errorMessage(error));
        },
      ),
    [],
  );
  const refresh = useCallback(
    () =>
      Promise.all([
        loadItems().then(
          (answer) => {
            if (shown.current) setItems(answer);
          },
          (error: unknown) => {
            if (shown.current) setFailure(errorMessage(error));
          },
        ),
        fetchManual(),
        fetchRecent(searchRef.current),
        fetchHistory(rangeRef.current),
      ]),
    [fetchHistory, fetchManual, fetchRecent],
  );

  useEffect(() => {
    shown.current = true;
    void refresh();
    const stop = refreshOnReturn(refresh);
    return () => {
      shown.current = false;
      stop();
    };
  }, [refresh]);

  const cashFlow = useInsight<CashFlow>(loadCashFlow);
  const commitments = useInsight<Commitments>(loadCommitments);
  const pace = useInsight<Pace>(loadPace);

  const summary = useMemo(
    () => netWorthSummary(items ?? [], manualError === null ? (groups ?? []) : []),
    [items, groups, manualError],
  );

  if (failure !== null) {
    return (
      <p className="dashboard-failure negative" data-page="dashboard" data-failed="">
        error: {failure}
      </p>
    );
  }

  // The page and each card say while their figures are on their way (`data-loading`) and when
  // they could not come (`data-failed`), for anything that waits on them from outside.
  const netWorthLoading =
    items === null || history === null || (groups === null && manualError === null);
  return (
    <div className="dashboard" data-page="dashboard">
      <h1 className="visually-hidden">Dashboard</h1>
      {manualError !== null && (
        <LoadError
          title="Couldn't load manual accounts."
          message={`Net worth below doesn't include them. ${manualError}`}
          onRetry={() => {
            setManualError(null);
            void fetchManual();
          }}
        />
      )}
      <div
        className="dashboard-networth planning-card"
        data-tour="net-worth"
        data-loading={netWorthLoading ? '' : undefined}
        data-failed={manualError !== null ? '' : undefined}
      >
        <NetWorthHeader
          net={summary.net}
          assets={summary.assetTotal}
          debts={summary.debtTotal}
          points={history?.points ?? null}
          trackingSince={history?.trackingSince ?? null}
          range={range}
          onRange={(key) => {
            setRange(key);
            rangeRef.current = key;
            void fetchHistory(key);
          }}
          today={localDateKey(new Date())}
        />
      </div>
      <div className="dashboard-columns">
        <div className="dashboard-main">
          <InsightCard title="Cash flow" label="cash flow" height={196} loaded={cashFlow}>
            {(value) => <CashFlowView cashFlow={value} />}
          </InsightCard>
          <RecentActivity
            rows={recent?.rows ?? null}
            searched={recent?.searched ?? ''}
            search={search}
            onSearch={(text) => {
              setSearch(text);
              searchRef.current = text;
              void fetchRecent(text);
            }}
          />
        </div>
        <aside className="dashboard-side" data-tour="insights" aria-label="Insights">
          <InsightCard title="Commitments" label="commitments" height={220} loaded={commitments}>
            {(value) => <CommitmentsView commitments={value} />}
          </InsightCard>
          <InsightCard title="Spending pace" label="spending pace" height={130} loaded={pace}>
            {(value) => <PaceView pace={value} />}
          </InsightCard>
          <AccountsCard
            items={items ?? []}
            loading={items === null}
            accountCount={summary.accountCount}
          />
        </aside>
      </div>
    </div>
  );
}
