// Selecting rows for a bulk change. The selection is kept by id, so it outlives paging and
// filtering.

export interface Selection {
  ids: ReadonlySet<string>;
  /** The last ticked row: where a Shift-tick range starts. */
  anchor: string | null;
}

export const NO_SELECTION: Selection = { ids: new Set(), anchor: null };

/**
 * Ticks row `id` on a page showing `pageIds` in order. A plain tick toggles the row. With Shift
 * held and an anchor, the rows from the anchor to the ticked one (inclusive) are added; when the
 * anchor is not on this page only the ticked row is. The ticked row becomes the anchor.
 */
export function tick(
  selection: Selection,
  id: string,
  shift: boolean,
  pageIds: readonly string[],
): Selection {
  const ids = new Set(selection.ids);
  if (shift && selection.anchor !== null) {
    const from = pageIds.indexOf(selection.anchor);
    const to = pageIds.indexOf(id);
    if (from === -1 || to === -1) {
      ids.add(id);
    } else {
      for (const rowId of pageIds.slice(Math.min(from, to), Math.max(from, to) + 1)) ids.add(rowId);
    }
  } else if (ids.has(id)) {
    ids.delete(id);
  } else {
    ids.add(id);
  }
  return { ids, anchor: id };
}
