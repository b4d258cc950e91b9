// Money is held as integer cents and rates as integer basis points everywhere in the client.
// These are the only places that turn them into text and back.
//
// Rounding: "round" means the nearest integer with halves going up (towards +∞), so 2.5 → 3 and
// -2.5 → -2. Parsing never multiplies binary floats: the typed decimal text is scaled exactly, so
// "1.005" is 100.5 cents and rounds to 101 (1.005 * 100 in floating point is 100.49999…).

const usd = new Intl.NumberFormat('en-US', {
  style: 'currency',
  currency: 'USD',
  minimumFractionDigits: 2,
});

/** $1,234.56 for 123456; -$5.00 for -500; $0.00 for 0 and for -0. */
export function formatMoney(cents: number): string {
  // `+ 0` turns -0 into 0, which would otherwise print as "-$0.00".
  return usd.format(cents / 100 + 0);
}

/** 6.25% for 625 basis points: always exactly two decimals, no grouping. */
export function formatRate(bps: number): string {
  // For whole basis points bps / 100 is the double nearest to the two-decimal value, which
  // toFixed(2) then prints exactly.
  return `${(bps / 100 + 0).toFixed(2)}%`;
}

/** A plain decimal number, optionally signed and with an exponent; no hex, no "Infinity". */
const DECIMAL = /^([+-]?)(\d*)(?:\.(\d*))?(?:e([+-]?\d+))?$/i;

/**
 * The decimal text times 10^scale, rounded half up, computed exactly; null when the text is not
 * a plain decimal number.
 */
export function scaleDecimal(text: string, scale: number): number | null {
  const match = DECIMAL.exec(text);
  if (!match) return null;
  const [, sign = '', whole = '', fraction = '', exponent = '0'] = match;
  if (whole === '' && fraction === '') return null;
  // value = mantissa × 10^power
  let mantissa = BigInt(whole + fraction);
  if (sign === '-') mantissa = -mantissa;
  const power = Number(exponent) - fraction.length + scale;
  if (!Number.isFinite(power) || Math.abs(power) > 400) {
    // Beyond any finite money or rate: tiny values round to 0, huge ones are not finite.
    if (power < 0) return 0;
    return mantissa === 0n ? 0 : null;
  }
  let scaled: bigint;
  if (power >= 0) {
    scaled = mantissa * 10n ** BigInt(power);
  } else {
    // floor((2m + d) / 2d) is m / d rounded half up.
    const divisor = 10n ** BigInt(-power);
    scaled = floorDiv(2n * mantissa + divisor, 2n * divisor);
  }
  const result = Number(scaled);
  return Number.isFinite(result) ? result + 0 : null;
}

function floorDiv(a: bigint, b: bigint): bigint {
  const q = a / b;
  return a % b !== 0n && a < 0n !== b < 0n ? q - 1n : q;
}

/**
 * Whole cents of a typed amount, or null when it is not a number above zero. "$", commas and
 * white space are ignored: "1,234.5" gives 123450. An amount above zero that rounds to no cent
 * (0.004) gives 0.
 */
export function parseMoney(text: string): number | null {
  const rest = text.replace(/[$,\s]/g, '');
  const value = Number(rest);
  if (rest === '' || !Number.isFinite(value) || value <= 0) return null;
  return scaleDecimal(rest, 2);
}

/** The text a money field starts with: 1200 for 120000 cents, 12.50 for 1250. */
export function moneyInputText(cents: number): string {
  return cents % 100 === 0 ? String(cents / 100 + 0) : (cents / 100).toFixed(2);
}

/** A typed rate (a percentage) as basis points. */
export type RateInput = { kind: 'none' } | { kind: 'invalid' } | { kind: 'valid'; bps: number };

/** Highest rate accepted: 1000.00% (the payoff figures stay finite up to it). */
export const MAX_RATE_BPS = 100_000;

/**
 * "6.25" gives 625 basis points. Empty (after trimming) is no value; anything that is not a plain
 * decimal number, or that rounds outside 0 to 100000 basis points, is invalid.
 */
export function parseRate(text: string): RateInput {
  const trimmed = text.trim();
  if (trimmed === '') return { kind: 'none' };
  const bps = scaleDecimal(trimmed, 2);
  if (bps === null || bps < 0 || bps > MAX_RATE_BPS) return { kind: 'invalid' };
  return { kind: 'valid', bps };
}

/** Text and caret of a money field after one edit. */
export interface MoneyInputState {
  text: string;
  caret: number;
}

/**
 * Reformats the text of a money field after an edit and maps the caret.
 *
 * Only digits and points are kept. Leading zeros of the whole part go (one digit stays). Without
 * a point the whole part is grouped in threes with commas; with one, everything after the first
 * point is joined, cut to two decimals, and an empty whole part is written as 0.
 *
 * The caret goes right after the last kept digit or point that stood before it, so commas and
 * the added 0 never shift it: "." becomes "0." with the caret after the point.
 */
export function reformatMoneyInput(text: string, caret: number): MoneyInputState {
  // Indexes are UTF-16 units, like the caret; every kept character is a single unit.
  const point = text.indexOf('.');
  const wholeAt: number[] = []; // indexes of the digits of the whole part
  const fractionAt: number[] = [];
  for (let i = 0; i < text.length; i++) {
    const c = text.charAt(i);
    if (c < '0' || c > '9') continue;
    if (point === -1 || i < point) wholeAt.push(i);
    else if (fractionAt.length < 2) fractionAt.push(i);
  }
  while (wholeAt.length > 1 && text.charAt(wholeAt[0] ?? 0) === '0') wholeAt.shift();

  // Output position of each kept input character.
  const outputAt = new Map<number, number>();
  let out = '';
  const emit = (index: number | null, c: string) => {
    if (index !== null) outputAt.set(index, out.length);
    out += c;
  };
  if (point === -1) {
    wholeAt.forEach((index, j) => {
      if (j > 0 && (wholeAt.length - j) % 3 === 0) emit(null, ',');
      emit(index, text.charAt(index));
    });
  } else {
    if (wholeAt.length === 0) emit(null, '0');
    for (const index of wholeAt) emit(index, text.charAt(index));
    emit(point, '.');
    for (const index of fractionAt) emit(index, text.charAt(index));
  }

  let before = -1;
  for (const index of outputAt.keys()) {
    if (index < caret && index > before) before = index;
  }
  return { text: out, caret: before === -1 ? 0 : (outputAt.get(before) ?? 0) + 1 };
}
