import { useState, type SubmitEvent } from 'react';
import { errorMessage } from '../api';

/**
 * A form's submit: clears the error, marks the form busy while `work` runs, and shows the
 * failure's message under the form when it fails. `failure` is what `work` threw, for a form that
 * answers some failures in its own way; `clearError` forgets it.
 */
export function useFormSubmit(work: () => Promise<void>) {
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState<{ failure: unknown; message: string } | null>(null);
  const submit = async (event: SubmitEvent) => {
    event.preventDefault();
    setFailed(null);
    setBusy(true);
    try {
      await work();
    } catch (failure) {
      setFailed({ failure, message: errorMessage(failure) });
    } finally {
      setBusy(false);
    }
  };
  const clearError = () => {
    setFailed(null);
  };
  return { busy, error: failed?.message ?? null, failure: failed?.failure, submit, clearError };
}
