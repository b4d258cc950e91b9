import { useAddressState } from './machinery';
import { nextSort, readSort, type Sort } from './rules';

/** The page's sort from the address, and the header click that changes it. */
export function useAddressSort<K extends string>(
  columns: readonly K[],
  fallback: Sort<K>,
): { sort: Sort<K>; onSort: (column: string) => void } {
  const address = useAddressState();
  const sort = readSort(address.get('sort') || null, address.get('dir') || null, columns, fallback);
  const onSort = (column: string) => {
    const key = columns.find((c) => c === column);
    if (!key) return;
    const next = nextSort(sort, key);
    address.set({ sort: next.sort, dir: next.dir });
  };
  return { sort, onSort };
}
