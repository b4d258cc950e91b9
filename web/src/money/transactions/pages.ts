// Paging of the ledger: the page buttons and the "Showing" line.

/** A page number, or a gap between page numbers. */
export type PageButton = number | 'gap';

/** Number of pages of `total` rows; at least 0. */
export function pageCount(total: number, pageSize: number): number {
  return pageSize > 0 ? Math.ceil(total / pageSize) : 0;
}

/**
 * The buttons for page `current` of `count`: all pages up to six; beyond, the first and last page,
 * the current one with its neighbours (three pages at either end), and gaps where pages are left
 * out.
 */
export function pageButtons(current: number, count: number): PageButton[] {
  if (count < 1) return [];
  if (count <= 6) return Array.from({ length: count }, (_, i) => i + 1);
  const start = Math.max(Math.min(current - 1, count - 2), 2);
  const end = Math.min(Math.max(current + 1, 3), count - 1);
  const buttons: PageButton[] = [1];
  if (start > 2) buttons.push('gap');
  for (let page = start; page <= end; page++) buttons.push(page);
  if (end < count - 1) buttons.push('gap');
  buttons.push(count);
  return buttons;
}

const count = new Intl.NumberFormat('en-US');

/** "Showing 51–100 of 1,234". */
export function showingText(page: number, pageSize: number, total: number): string {
  const first = (page - 1) * pageSize + 1;
  const last = Math.min(page * pageSize, total);
  return `Showing ${count.format(first)}–${count.format(last)} of ${count.format(total)}`;
}
