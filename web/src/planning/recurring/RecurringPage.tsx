import { RefreshCw } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../api';
import { formatMoney } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { useAction } from '../../app/ui/useAction';
import { loadForecast } from '../forecast/api';
import { ForecastSection } from '../forecast/ForecastSection';
import type { Forecast } from '../forecast/types';
import { loadRecurring, refreshRecurring } from './api';
import { StreamDetail } from './StreamDetail';
import { StreamIndex } from './StreamIndex';
import type { RecurringList } from './types';
import '../forecast/forecast.css';
import '../planning.css';
import './recurring.css';

const EMPTY: RecurringList = {
  streams: [],
  totals: { outflowMonthlyCents: 0, inflowMonthlyCents: 0, netMonthlyCents: 0, alertCount: 0 },
  today: '',
};

/** Every charge and deposit that repeats, with the thirty-day forecast above them. */
export default function RecurringPage() {
  const { run } = useAction();
  const [list, setList] = useState<RecurringList>(EMPTY);
  const [forecast, setForecast] = useState<Forecast | null>(null);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const [refreshing, setRefreshing] = useState(false);
  const shown = useRef(true);

  const load = useCallback(
    (): Promise<void> =>
      Promise.allSettled([loadRecurring(), loadForecast()]).then(([streams, projection]) => {
        if (!shown.current) return;
        if (streams.status === 'fulfilled') setList(streams.value);
        if (projection.status === 'fulfilled') setForecast(projection.value);
        const failure = [streams, projection].find((result) => result.status === 'rejected');
        setError(failure ? errorMessage(failure.reason) : null);
        setLoading(false);
      }),
    [],
  );

  const reloadForecast = useCallback(async () => {
    try {
      const projection = await loadForecast();
      if (shown.current) setForecast(projection);
    } catch (failure) {
      if (shown.current) setError(errorMessage(failure));
    }
  }, []);

  useEffect(() => {
    shown.current = true;
    void load();
    return () => {
      shown.current = false;
    };
  }, [load]);

  const { totals, streams } = list;
  const selected = streams.find((stream) => stream.id === selectedId) ?? null;
  const today = list.today || forecast?.today || '';

  return (
    <div
      className="recurring-page"
      data-tour="recurring"
      data-page="recurring"
      data-loading={loading ? '' : undefined}
      data-failed={error !== null ? '' : undefined}
    >
      <header className="recurring-header">
        <div>
          <h1 className="recurring-title">Recurring</h1>
          <p className="muted">
            Every charge and deposit that repeats, what it costs a month, and the ones worth a
            second look.
          </p>
        </div>
        <div data-writes="">
          <Button
            kind="secondary"
            disabled={refreshing}
            onClick={() => {
              void run(
                async () => {
                  await refreshRecurring();
                  await load();
                },
                'Recurring refreshed',
                { busy: setRefreshing },
              );
            }}
          >
            <RefreshCw className={refreshing ? 'icon spinning' : 'icon'} aria-hidden="true" />
            Refresh
          </Button>
        </div>
      </header>
      {error !== null && (
        <p className="recurring-error negative" role="alert">
          {error}
        </p>
      )}
      <dl className="recurring-totals">
        <div>
          <dt>Going out</dt>
          <dd>{formatMoney(totals.outflowMonthlyCents)} / mo</dd>
        </div>
        <div>
          <dt>Coming in</dt>
          <dd>{formatMoney(totals.inflowMonthlyCents)} / mo</dd>
        </div>
        <div>
          <dt>Net</dt>
          <dd className={totals.netMonthlyCents < 0 ? 'negative' : undefined}>
            {formatMoney(totals.netMonthlyCents)} / mo
          </dd>
        </div>
        {totals.alertCount > 0 && (
          <div>
            <dt>Needs a look</dt>
            <dd>{totals.alertCount}</dd>
          </div>
        )}
      </dl>

      {loading && streams.length === 0 ? (
        <p className="muted">Loading…</p>
      ) : streams.length === 0 ? (
        <div className="recurring-empty">
          <h2>Nothing recurring yet</h2>
          <p className="muted">
            Plaid needs a few repeats of a charge before it calls it a stream. Sync an account and
            check back.
          </p>
        </div>
      ) : (
        <>
          <ForecastSection
            forecast={forecast}
            streams={streams}
            today={today}
            selectedId={selectedId}
            onSelect={setSelectedId}
            reloadForecast={reloadForecast}
          />
          <div className="recurring-body">
            <StreamIndex streams={streams} selectedId={selectedId} onSelect={setSelectedId} />
            {selected ? (
              <StreamDetail
                stream={selected}
                streams={streams}
                onSelect={setSelectedId}
                reload={load}
              />
            ) : (
              <p className="recurring-placeholder muted">
                Pick a stream to see its history and what it is doing.
              </p>
            )}
          </div>
        </>
      )}
    </div>
  );
}
