import { cloneElement, isValidElement, useId, type ReactElement, type ReactNode } from 'react';

interface ControlProps {
  id?: string;
  'aria-describedby'?: string;
  'aria-invalid'?: boolean;
}

export interface FieldProps {
  label: ReactNode;
  /**
   * The control. An element gets the field's id (unless it has its own) and the description of
   * the error; a function receives the id and wires it itself.
   */
  children: ReactElement<ControlProps> | ((id: string) => ReactNode);
  /** An inline validation message shown under the control. */
  error?: string | null;
  /** The control's id; generated when absent. */
  id?: string;
  className?: string;
}

/** A labelled block: the label in small capitals above its control, bound to it. */
export function Field({ label, children, error, id, className }: FieldProps) {
  const generated = useId();
  const errorId = `${generated}-error`;
  let controlId = id ?? generated;
  let control: ReactNode;
  if (typeof children === 'function') {
    control = children(controlId);
  } else if (isValidElement(children)) {
    controlId = children.props.id ?? controlId;
    control = cloneElement(children, {
      id: controlId,
      ...(error ? { 'aria-describedby': errorId, 'aria-invalid': true } : {}),
    });
  } else {
    control = children;
  }
  return (
    <div className={className ? `field ${className}` : 'field'}>
      <label className="field-label" htmlFor={controlId}>
        {label}
      </label>
      {control}
      {error ? (
        <p className="field-error" id={errorId}>
          {error}
        </p>
      ) : null}
    </div>
  );
}
