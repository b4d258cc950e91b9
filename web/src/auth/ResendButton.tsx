import { Button } from '../app/ui/Button';
import { useCountdown } from './useCountdown';

/**
 * A button that sends an e-mail again and then waits 30 seconds ("Resend in 12s"). The outcome
 * of the sending is not shown.
 */
export function ResendButton({
  idleLabel,
  send,
}: {
  idleLabel: string;
  send: () => Promise<unknown>;
}) {
  const { seconds, start } = useCountdown();
  return (
    <Button
      kind="secondary"
      disabled={seconds > 0}
      onClick={() => {
        start();
        send().catch(() => undefined);
      }}
    >
      {seconds > 0 ? `Resend in ${String(seconds)}s` : idleLabel}
    </Button>
  );
}
