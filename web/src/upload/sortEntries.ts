// The order of a pane: folders first, then by name or date, either way.
import type { SortConfig } from '../components/FilePane';
import type { PaneEntry } from '../components/filePaneText';

export const DEFAULT_SORT: SortConfig = { key: 'name', dir: 'desc' };

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

export function sortEntries<E extends PaneEntry>(entries: readonly E[], sort: SortConfig): E[] {
  const compare = (a: E, b: E): number => {
    if (sort.key === 'date') {
      const byDate = (a.modified ?? 0) - (b.modified ?? 0);
      if (byDate !== 0) return byDate;
    }
    return collator.compare(a.name, b.name);
  };
  const ordered = (list: E[]) => list.sort((a, b) => (sort.dir === 'asc' ? compare(a, b) : compare(b, a)));
  return [...ordered(entries.filter((e) => e.is_dir)), ...ordered(entries.filter((e) => !e.is_dir))];
}

/** A stored sort, when it is one. */
export function parseSort(value: unknown): SortConfig | null {
  if (!value || typeof value !== 'object') return null;
  const { key, dir } = value as Record<string, unknown>;
  if ((key !== 'name' && key !== 'date') || (dir !== 'asc' && dir !== 'desc')) return null;
  return { key, dir };
}
