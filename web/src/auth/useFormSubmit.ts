import { useState, type SubmitEvent } from 'react';
import { errorMessage } from '../api';

/**
 * A form's submit: clears the error, marks the form busy while `work` runs, and shows the
 * failure's message under the form when it fails.
 */
export function useFormSubmit(work: () => Promise<void>) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const submit = async (event: SubmitEvent) => {
    event.preventDefault();
    setError(null);
    setBusy(true);
    try {
      await work();
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setBusy(false);
    }
  };
  return { busy, error, submit };
}
