import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { loadBridge } from '../../desktop/bridge';
import { requestLinkSessionStatus, type LinkTokenAnswer } from './api';
import {
  startLinkSession,
  type LinkOutcome,
  type LinkSession,
  type LinkSessionDeps,
} from './linkSession';

export type { LinkTokenAnswer } from './api';
export type { LinkOutcome } from './linkSession';

export interface LinkControllerOptions {
  enabled: boolean;
  /** A rejection finishes the attempt as "cancelled". */
  requestToken: () => Promise<LinkTokenAnswer>;
  onSuccess: () => void;
  /** Any outcome but "linked". */
  onExit?: () => void;
  /** Outcome "failed" (called after `onExit`). */
  onFailure?: () => void;
}

export interface LinkController {
  /** Starts an attempt: asks for a token, then opens the hosted page. Ignored while one runs. */
  open(): void;
  /** Enabled, and no attempt running. */
  ready: boolean;
  /** A link session is running (the hosted page is out with the user). */
  waiting: boolean;
  openInBrowser(): void;
  /** Stops the running session and finishes the attempt as "cancelled". */
  cancel(): void;
}

const plaid = () => loadBridge('plaid');

/** Sessions as the app runs them: the service's session status and the shell's bank-link window. */
const appLinkDeps: LinkSessionDeps = {
  requestStatus: (linkToken) => requestLinkSessionStatus(linkToken).then((answer) => answer.status),
  openLinkWindow: (url) => plaid().then((p) => p.openLinkWindow(url)),
  closeLinkWindow: () => plaid().then((p) => p.closeLinkWindow()),
  onLinkWindowClosed: (callback) => plaid().then((p) => p.onLinkWindowClosed(callback)),
  onPlaidComplete: (callback) => plaid().then((p) => p.onPlaidComplete(callback)),
  openHostedLink: (url) => plaid().then((p) => p.openHostedLink(url)),
};

/**
 * Runs bank-link attempts for one use (a new link, or relinks). The callbacks of the latest
 * render are the ones called. When the calling component goes away, a running session stops
 * without calling anything and the bank-link window closes.
 */
export function useLinkController(options: LinkControllerOptions): LinkController {
  const latest = useRef(options);
  useLayoutEffect(() => {
    latest.current = options;
  });

  const mounted = useRef(false);
  // Set from the token request until the attempt finishes; `session` once it is running.
  const busy = useRef(false);
  const session = useRef<LinkSession | null>(null);
  const [running, setRunning] = useState(false);
  const [waiting, setWaiting] = useState(false);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      busy.current = false;
      session.current?.stop();
      session.current = null;
    };
  }, []);

  const finish = useCallback((outcome: LinkOutcome) => {
    busy.current = false;
    session.current = null;
    setRunning(false);
    setWaiting(false);
    const { onSuccess, onExit, onFailure } = latest.current;
    if (outcome === 'linked') {
      onSuccess();
      return;
    }
    onExit?.();
    if (outcome === 'failed') onFailure?.();
  }, []);

  const open = useCallback(() => {
    if (busy.current || !latest.current.enabled) return;
    busy.current = true;
    setRunning(true);

    // A body-less answer is read as one without a page address.
    const started = (answer: LinkTokenAnswer | undefined) => {
      if (!mounted.current) return;
      const hostedLinkUrl = answer?.hostedLinkUrl;
      if (!answer || !hostedLinkUrl) {
        finish('failed');
        return;
      }
      const current = startLinkSession(
        answer.linkToken,
        hostedLinkUrl,
        (outcome) => {
          if (session.current === current) finish(outcome);
        },
        appLinkDeps,
      );
      session.current = current;
      setWaiting(true);
    };

    // A request that throws at once counts as a rejection.
    new Promise<LinkTokenAnswer | undefined>((resolve) => {
      resolve(latest.current.requestToken());
    }).then(started, () => {
      if (mounted.current) finish('cancelled');
    });
  }, [finish]);

  const openInBrowser = useCallback(() => {
    session.current?.openInBrowser();
  }, []);

  const cancel = useCallback(() => {
    const current = session.current;
    if (!current) return;
    current.stop();
    finish('cancelled');
  }, [finish]);

  const ready = options.enabled && !running;
  return useMemo(
    () => ({ open, ready, waiting, openInBrowser, cancel }),
    [open, ready, waiting, openInBrowser, cancel],
  );
}
