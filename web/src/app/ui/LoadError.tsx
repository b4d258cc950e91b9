import { CircleAlert } from 'lucide-react';
import { TextButton } from './Button';
import './loadError.css';

interface LoadErrorProps {
  /** What failed to load, as a sentence: "Couldn't load accounts.". */
  title: string;
  message: string;
  onRetry: () => void;
  /** A retry is running: the button says so and waits. */
  retrying?: boolean;
}

/** The banner of a block that failed to load, with its message and "Retry". */
export function LoadError({ title, message, onRetry, retrying = false }: LoadErrorProps) {
  return (
    <div className="load-error" role="alert">
      <CircleAlert className="load-error-icon" aria-hidden="true" />
      <p className="load-error-text">
        <strong>{title}</strong> {message}
      </p>
      <TextButton disabled={retrying} onClick={onRetry}>
        {retrying ? 'Retrying…' : 'Retry'}
      </TextButton>
    </div>
  );
}
