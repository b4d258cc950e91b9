import type { ReactNode } from 'react';
import { ProductName } from '../app/ProductMark';
import './auth.css';

/** The centred card of the sign-up, verification and reset screens. */
export function AuthCard({ children, footer }: { children: ReactNode; footer?: ReactNode }) {
  return (
    <main className="auth-center">
      <section className="auth-card">
        <ProductName size={28} />
        {children}
        {footer ? <footer className="auth-card-footer">{footer}</footer> : null}
      </section>
    </main>
  );
}

/** A failure of the last action, announced when it appears. */
export function FormError({ message }: { message: string | null }) {
  if (!message) return null;
  return (
    <p className="auth-error" role="alert">
      {message}
    </p>
  );
}
