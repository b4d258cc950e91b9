/** The SVG path through the points (xs[i], ys[i]), two decimals a coordinate. */
export function linePath(xs: readonly number[], ys: readonly number[]): string {
  return xs
    .map((x, i) => `${i === 0 ? 'M' : 'L'}${x.toFixed(2)},${(ys[i] ?? 0).toFixed(2)}`)
    .join('');
}

/** Index of the x nearest to `pointerX`, the first on ties. */
export function nearest(xs: readonly number[], pointerX: number): number {
  let best = 0;
  let bestDistance = Infinity;
  xs.forEach((x, i) => {
    const distance = Math.abs(x - pointerX);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  });
  return best;
}
