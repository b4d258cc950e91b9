import { useEffect, useEffectEvent, useReducer, useRef } from 'react';
import { fire } from '../../desktop/bridge';
import { Button } from '../ui/Button';
import { ConnectionScreen } from './ConnectionScreen';
import { offlineRetryWait } from './offlineRetry';

interface RetryState {
  /** The attempt being waited for, counted from 0. */
  attempt: number;
  secondsLeft: number;
  retrying: boolean;
}

type RetryEvent = { type: 'tick' } | { type: 'start' } | { type: 'done' };

function retryReducer(state: RetryState, event: RetryEvent): RetryState {
  switch (event.type) {
    case 'tick':
      return { ...state, secondsLeft: Math.max(state.secondsLeft - 1, 0) };
    case 'start':
      return { ...state, retrying: true };
    case 'done': {
      const attempt = state.attempt + 1;
      return { attempt, secondsLeft: offlineRetryWait(attempt), retrying: false };
    }
  }
}

/**
 * Shown while the service cannot be reached at start: counts down to the next session check,
 * waiting longer after each one, and offers to try at once or to quit. When a check finds the
 * service, the session gate moves on and this screen goes away.
 */
export function OfflineScreen({ refresh }: { refresh: () => Promise<void> }) {
  const [state, dispatch] = useReducer(retryReducer, {
    attempt: 0,
    secondsLeft: offlineRetryWait(0),
    retrying: false,
  });
  const running = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const retry = async () => {
    if (running.current) return;
    running.current = true;
    dispatch({ type: 'start' });
    try {
      await refresh();
    } catch {
      // The session check reports through the session state; the next attempt follows.
    } finally {
      running.current = false;
      if (mounted.current) dispatch({ type: 'done' });
    }
  };
  const retryWhenDue = useEffectEvent(() => {
    void retry();
  });

  useEffect(() => {
    if (state.retrying) return;
    if (state.secondsLeft === 0) {
      retryWhenDue();
      return;
    }
    const timer = setTimeout(() => {
      dispatch({ type: 'tick' });
    }, 1000);
    return () => {
      clearTimeout(timer);
    };
  }, [state.retrying, state.secondsLeft, state.attempt]);

  return (
    <ConnectionScreen
      state={state.retrying ? 'retrying' : 'offline'}
      announce={state.retrying || state.secondsLeft === offlineRetryWait(state.attempt)}
      progress={
        state.retrying
          ? 'Checking the connection…'
          : `Next attempt in ${String(state.secondsLeft)} seconds`
      }
      actions={
        <>
          <Button
            kind="primary"
            disabled={state.retrying}
            onClick={() => {
              void retry();
            }}
          >
            {state.retrying ? 'Trying again…' : 'Try again now'}
          </Button>
          <Button
            kind="secondary"
            onClick={() => {
              fire('window', (w) => w.close());
            }}
          >
            Quit
          </Button>
        </>
      }
    />
  );
}
