// The sorted list as local storage keeps it, and its older key. What does
// not parse, is not a list, or holds broken stacks must never take the
// screen down: it counts as absent, and broken elements are dropped.
import { type AssetItem, UNSORTED, isAssetItem } from './assetItem';

export const SORTED_KEY = 'sorter_global_sorted';
export const LEGACY_SORTED_KEY = 'sorter_stacks';

/** The stacks of a stored JSON text, or null when the text is absent, not JSON or not an array. */
export function parseStoredStacks(text: string | null): AssetItem[] | null {
  if (text === null) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (!Array.isArray(parsed)) return null;
  return parsed.filter(isAssetItem);
}

/**
 * The sorted list at start-up: the current key, else the older key without
 * its unsorted and folder entries, else nothing.
 */
export function initialSortedStacks(current: string | null, legacy: string | null): AssetItem[] {
  const stored = parseStoredStacks(current);
  if (stored) return stored;
  const older = parseStoredStacks(legacy);
  if (older) return older.filter((s) => s.room_label !== UNSORTED && s.asset_type !== 'Folder');
  return [];
}

/** Every exposure of the sorted stacks with its stack's group. */
export function groupsOfStacks(stacks: readonly AssetItem[]): Map<string, string> {
  const groups = new Map<string, string>();
  for (const stack of stacks) for (const path of stack.all_exposures) groups.set(path, stack.room_label);
  return groups;
}
