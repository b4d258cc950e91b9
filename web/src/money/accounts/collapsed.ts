// The collapsed cards of the Accounts page (institution ids and manual kinds), kept in local
// storage as a JSON array of strings.

export const COLLAPSED_STORAGE_KEY = 'fenmor-collapsed-institutions';

function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/**
 * The stored set. Damage is tolerated: a missing value, unparsable JSON or a non-array give the
 * empty set, and elements that are not strings are dropped.
 */
export function readCollapsed(): Set<string> {
  let parsed: unknown;
  try {
    const text = storage()?.getItem(COLLAPSED_STORAGE_KEY) ?? null;
    if (text === null) return new Set();
    parsed = JSON.parse(text);
  } catch {
    return new Set();
  }
  if (!Array.isArray(parsed)) return new Set();
  return new Set(parsed.filter((entry): entry is string => typeof entry === 'string'));
}

/** Stores the whole set; a storage that refuses the write is ignored. */
export function writeCollapsed(set: ReadonlySet<string>): void {
  try {
    storage()?.setItem(COLLAPSED_STORAGE_KEY, JSON.stringify([...set]));
  } catch {
    // Private mode or a full storage: the cards just open expanded next time.
  }
}

/** Adds or removes `key` in the stored set (read fresh), saves it and returns it. */
export function toggleCollapsed(key: string): Set<string> {
  const set = readCollapsed();
  if (set.has(key)) set.delete(key);
  else set.add(key);
  writeCollapsed(set);
  return set;
}

/** Adds (`collapsed` true) or removes every key in the stored set, saves it and returns it. */
export function setAllCollapsed(keys: readonly string[], collapsed: boolean): Set<string> {
  const set = readCollapsed();
  for (const key of keys) {
    if (collapsed) set.add(key);
    else set.delete(key);
  }
  writeCollapsed(set);
  return set;
}
