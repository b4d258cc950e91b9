import { Button, TextButton } from '../app/ui/Button';
import { useCountdown } from './useCountdown';

/**
 * A button that sends an e-mail again and then waits 30 seconds ("Resend in 12s"). The outcome
 * of the sending is not shown. `look` "text" draws it as a link-style text button, for a line of
 * text.
 */
export function ResendButton({
  idleLabel,
  send,
  look = 'button',
}: {
  idleLabel: string;
  send: () => Promise<unknown>;
  look?: 'button' | 'text';
}) {
  const { seconds, start } = useCountdown();
  const props = {
    disabled: seconds > 0,
    onClick: () => {
      start();
      send().catch(() => undefined);
    },
    children: seconds > 0 ? `Resend in ${String(seconds)}s` : idleLabel,
  };
  return look === 'text' ? <TextButton {...props} /> : <Button kind="secondary" {...props} />;
}
