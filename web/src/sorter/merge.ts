// A fresh scan of one folder merged with what the photographer has sorted:
// stacks keep their ids across rescans, their groups come back from the
// exposures' assigned groups, and the sorted list follows the files.
import { type AssetItem, UNSORTED } from './assetItem';

/** What the merge reads and consumes besides the lists: held outside the rendered state. */
export interface MergeMemory {
  /** Exposure path → group label of every sorted stack. */
  assignedGroups: Map<string, string>;
  /** Group of a renamed sorted stack, under `pendingKey(folder, name)`, until a scan finds it. */
  pendingGroupsByName: Map<string, string>;
}

/** The key of a renamed stack awaited in a folder. */
export function pendingKey(folder: string, name: string): string {
  return `${folder}\u0000${name}`;
}

/** The scanned stacks without those that a commit or deletion in progress hides. */
export function withoutHidden(scanned: readonly AssetItem[], hidden: ReadonlySet<string>): AssetItem[] {
  if (hidden.size === 0) return [...scanned];
  const isHidden = (path: string) => {
    const parts = path.split(/[\\/]/);
    return hidden.has(path) || hidden.has(parts[parts.length - 1]);
  };
  return scanned.filter((s) => !isHidden(s.primary_path) && !s.all_exposures.some(isHidden));
}

function sharesExposure(a: AssetItem, b: AssetItem): boolean {
  if (a.all_exposures.length > b.all_exposures.length) return sharesExposure(b, a);
  const other = new Set(b.all_exposures);
  return a.all_exposures.some((p) => other.has(p));
}

/**
 * The ids the result keeps: an old stack's id goes to the new stack with its
 * primary path, else to the first new stack in result order that shares an
 * exposure with it and has no old id yet. Every new stack gets at most one
 * old id, so a split bracket never gives one id to two stacks.
 */
function carriedIds(scanned: readonly AssetItem[], earlier: readonly AssetItem[]): (string | null)[] {
  const ids: (string | null)[] = scanned.map(() => null);
  const used = new Set<string>();
  const byPrimary = new Map(scanned.map((s, i) => [s.primary_path, i]));
  for (const old of earlier) {
    const index = byPrimary.get(old.primary_path);
    if (index !== undefined && ids[index] === null && !used.has(old.id)) {
      ids[index] = old.id;
      used.add(old.id);
    }
  }
  for (const old of earlier) {
    if (used.has(old.id)) continue;
    const index = scanned.findIndex((s, i) => ids[i] === null && sharesExposure(s, old));
    if (index >= 0) {
      ids[index] = old.id;
      used.add(old.id);
    }
  }
  return ids;
}

function groupOf(stack: AssetItem, assigned: ReadonlyMap<string, string>): string | undefined {
  const direct = assigned.get(stack.primary_path);
  if (direct !== undefined) return direct;
  for (const path of stack.all_exposures) {
    const group = assigned.get(path);
    if (group !== undefined) return group;
  }
  return undefined;
}

/**
 * The merged item list of `folder`. Ids come from the previous items of the
 * folder, then from sorted stacks of the same files; groups from
 * `assignedGroups`, else from a pending rename (entered into
 * `assignedGroups` and consumed). A stack with a group keeps the name its
 * sorted entry has (renumbered videos survive rescans).
 */
export function mergeScan(
  folder: string,
  scanned: readonly AssetItem[],
  previous: readonly AssetItem[],
  sorted: readonly AssetItem[],
  memory: MergeMemory,
): AssetItem[] {
  const known = new Set(previous.map((p) => p.id));
  const earlier = [...previous, ...sorted.filter((s) => !known.has(s.id))];
  const ids = carriedIds(scanned, earlier);
  const sortedByPrimary = new Map(sorted.map((s) => [s.primary_path, s]));
  return scanned.map((stack, index) => {
    const merged: AssetItem = { ...stack, id: ids[index] ?? stack.id };
    let group = groupOf(stack, memory.assignedGroups);
    if (group === undefined) {
      const key = pendingKey(folder, stack.name);
      group = memory.pendingGroupsByName.get(key);
      if (group !== undefined) {
        for (const path of stack.all_exposures) memory.assignedGroups.set(path, group);
        memory.pendingGroupsByName.delete(key);
      }
    }
    if (group !== undefined) {
      merged.room_label = group;
      const entry = sortedByPrimary.get(stack.primary_path);
      if (entry) merged.name = entry.name;
    }
    return merged;
  });
}

function sameFiles(a: AssetItem, b: AssetItem): boolean {
  return (
    a.primary_path === b.primary_path &&
    a.all_exposures.length === b.all_exposures.length &&
    a.all_exposures.every((p, i) => p === b.all_exposures[i])
  );
}

/**
 * The sorted list after a merge: a sorted stack that the result holds (by id
 * or primary path) with other files, timestamp or id is replaced by it in its
 * group; a sorted stack whose files now belong to another stack of the
 * result is dropped; result stacks with a group that the list lacks are
 * appended. The same array comes back when nothing changed.
 */
export function updateSortedStacks(sorted: readonly AssetItem[], result: readonly AssetItem[]): readonly AssetItem[] {
  const taken = new Set<AssetItem>();
  let changed = false;
  const next: AssetItem[] = [];
  for (const stack of sorted) {
    const match = result.find((r) => r.id === stack.id || r.primary_path === stack.primary_path);
    if (match) {
      if (taken.has(match)) {
        changed = true;
        continue;
      }
      taken.add(match);
      if (match.id !== stack.id || match.timestamp !== stack.timestamp || !sameFiles(match, stack)) {
        next.push({ ...match, room_label: stack.room_label });
        changed = true;
        continue;
      }
    } else if (result.some((r) => sharesExposure(r, stack))) {
      changed = true;
      continue;
    }
    next.push(stack);
  }
  for (const stack of result) {
    if (stack.room_label === UNSORTED || taken.has(stack)) continue;
    if (next.some((s) => s.id === stack.id || s.primary_path === stack.primary_path)) continue;
    next.push(stack);
    changed = true;
  }
  return changed ? next : sorted;
}

/** The previous item list when nothing the pile shows has changed, else the result. */
export function keepFolderItems(previous: readonly AssetItem[], result: readonly AssetItem[]): readonly AssetItem[] {
  if (previous.length !== result.length) return result;
  const byId = new Map(result.map((r) => [r.id, r]));
  const same = previous.every((p) => {
    const r = byId.get(p.id);
    return r !== undefined && r.room_label === p.room_label && r.name === p.name && sameFiles(r, p);
  });
  return same ? previous : result;
}

/** Cached items of a revisited folder with their groups read again from `assignedGroups`. */
export function regroupCached(items: readonly AssetItem[], assigned: ReadonlyMap<string, string>): AssetItem[] {
  return items.map((item) => {
    const group = item.all_exposures.map((p) => assigned.get(p)).find((g) => g !== undefined) ?? UNSORTED;
    return group === item.room_label ? item : { ...item, room_label: group };
  });
}
