/** The product mark: two opposed arrows in a rounded square, drawn in the theme's colours. */
export function ProductMark({ size = 24 }: { size?: number }) {
  return (
    <svg
      className="product-mark"
      width={size}
      height={size}
      viewBox="0 0 64 64"
      aria-hidden="true"
      focusable="false"
    >
      <rect className="product-mark-tile" x="2" y="2" width="60" height="60" rx="14" />
      <g fill="none" strokeLinecap="round" strokeLinejoin="round" strokeWidth="6">
        <path className="product-mark-out" d="M15 23H47M38 14L47 23L38 32" />
        <path className="product-mark-in" d="M49 41H17M26 32L17 41L26 50" />
      </g>
    </svg>
  );
}

/**
 * The product mark followed by the product name: in the app header, on the connection screen
 * and, a little larger, at the top of the account-entry screens.
 */
export function ProductName({ size }: { size?: number }) {
  return (
    <span className="product-name">
      <ProductMark size={size} />
      <span className="product-name-text">Fenmor</span>
    </span>
  );
}
