import { useEffect, useState } from 'react';
import { apiUrl, withAuth, withQuery } from '../api';

/** Debounce of the e-mail status check after the last change, in ms. */
export const EMAIL_STATUS_DEBOUNCE_MS = 500;

/** Something, an at sign, something, a point, something. */
const EMAIL_PATTERN = /^.+@.+\..+$/;

/** Whether `email` looks complete enough to ask the service about it. */
export function looksLikeEmail(email: string): boolean {
  return EMAIL_PATTERN.test(email);
}

/** Asks whether an account uses `email`: true or false, or null when the answer is unusable. */
async function emailTaken(email: string, signal: AbortSignal): Promise<boolean | null> {
  const response = await fetch(
    apiUrl(withQuery('/api/signup/email-status', { email })),
    withAuth({ signal }),
  );
  if (!response.ok) return null;
  const body = (await response.json()) as { taken?: unknown } | null;
  return typeof body?.taken === 'boolean' ? body.taken : null;
}

/**
 * Whether `email` already has an account. Every change clears the mark; a text that looks like
 * an address is asked about 500 ms after the last change. Failures leave the mark clear.
 */
export function useEmailTaken(email: string): boolean {
  const [taken, setTaken] = useState<{ email: string; taken: boolean } | null>(null);
  // Any change of the text clears the mark.
  if (taken !== null && taken.email !== email) setTaken(null);

  useEffect(() => {
    if (!looksLikeEmail(email)) return;
    const controller = new AbortController();
    const timer = setTimeout(() => {
      emailTaken(email, controller.signal).then(
        (answer) => {
          if (answer !== null) setTaken({ email, taken: answer });
        },
        () => {
          // The status is a courtesy; sign-up itself reports a taken address.
        },
      );
    }, EMAIL_STATUS_DEBOUNCE_MS);
    return () => {
      clearTimeout(timer);
      controller.abort();
    };
  }, [email]);

  return taken !== null && taken.email === email && taken.taken;
}
