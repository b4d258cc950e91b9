import { ProductMark as Mark } from '../app/ProductMark';

/** The product mark and name at the top of the account-entry screens. */
export function ProductMark() {
  return (
    <div className="auth-mark">
      <Mark size={28} />
      <span className="auth-mark-name">Fenmor</span>
    </div>
  );
}
