// Group moves, drag order and reset over the two lists the workspace shows:
// the merged items of the current folder and the sorted stacks of every
// folder. Each function answers new lists and leaves its inputs alone, apart
// from the exposure → group memory it keeps in step.
import {
  type AssetItem,
  GROUP_LABELS,
  type GroupLabel,
  IMAGE_GROUPS,
  UNSORTED,
  VIDEO_GROUPS,
} from './assetItem';
import { applyNames, renumberVideos, withoutNumber } from './renumber';

export interface SortLists {
  folderItems: readonly AssetItem[];
  sortedStacks: readonly AssetItem[];
}

export interface MoveResult extends SortLists {
  /** The moved stacks as they now are, in the order asked. */
  moved: AssetItem[];
}

function findStack(lists: SortLists, id: string): AssetItem | undefined {
  return lists.folderItems.find((s) => s.id === id) ?? lists.sortedStacks.find((s) => s.id === id);
}

function forgetExposures(stack: AssetItem, assigned: Map<string, string>): void {
  for (const path of stack.all_exposures) assigned.delete(path);
}

/**
 * Moves the stacks with these ids (from the folder's items, else the sorted
 * list) into `group`; "Unsorted" takes them out of the sorted list. Folder
 * stacks and unknown ids are skipped. Video names follow the renumbering
 * when it is on; a video back in the pile always loses its number.
 */
export function moveStacks(
  lists: SortLists,
  ids: readonly string[],
  group: string,
  renumber: boolean,
  assigned: Map<string, string>,
): MoveResult {
  const toUnsorted = group === UNSORTED;
  let moved: AssetItem[] = [];
  for (const id of ids) {
    const stack = findStack(lists, id);
    if (!stack || stack.asset_type === 'Folder' || moved.some((m) => m.id === id)) continue;
    moved.push({ ...stack, room_label: group });
    if (toUnsorted) forgetExposures(stack, assigned);
    else for (const path of stack.all_exposures) assigned.set(path, group);
  }
  const movedIds = new Set(moved.map((m) => m.id));
  let sorted: AssetItem[];
  if (toUnsorted) {
    sorted = lists.sortedStacks.filter((s) => !movedIds.has(s.id));
  } else {
    sorted = [...lists.sortedStacks];
    for (const stack of moved) {
      const index = sorted.findIndex((s) => s.id === stack.id);
      if (index >= 0) sorted[index] = stack;
      else sorted.push(stack);
    }
  }
  let renamed = new Map<string, string>();
  if (renumber) ({ stacks: sorted, renamed } = renumberVideos(sorted));
  moved = moved.map((stack) => {
    if (toUnsorted && stack.asset_type === 'Video') {
      const name = withoutNumber(stack.name);
      renamed.set(stack.id, name);
      return { ...stack, name };
    }
    const name = renamed.get(stack.id);
    return name === undefined ? stack : { ...stack, name };
  });
  const byId = new Map(moved.map((m) => [m.id, m]));
  const folderItems = applyNames(
    lists.folderItems.map((item) => byId.get(item.id) ?? item),
    renamed,
  );
  return { folderItems, sortedStacks: sorted, moved };
}

/** The groups the selection bar offers: video groups for videos alone, image groups for images alone. */
export function moveToOffer(lists: SortLists, selectedIds: readonly string[]): readonly GroupLabel[] {
  const found = selectedIds.map((id) => findStack(lists, id)).filter((s): s is AssetItem => s !== undefined);
  if (found.length === 0) return GROUP_LABELS;
  if (found.every((s) => s.asset_type === 'Video')) return VIDEO_GROUPS;
  if (found.every((s) => s.asset_type !== 'Video')) return IMAGE_GROUPS;
  return GROUP_LABELS;
}

/**
 * A sorted card dropped onto another card of its own group takes that
 * card's place; with renumbering the two video columns are numbered again.
 * Null when the drop changes nothing.
 */
export function reorderSorted(lists: SortLists, activeId: string, overId: string | null, renumber: boolean): SortLists | null {
  if (overId === null || overId === activeId) return null;
  const from = lists.sortedStacks.findIndex((s) => s.id === activeId);
  const to = lists.sortedStacks.findIndex((s) => s.id === overId);
  if (from < 0 || to < 0 || lists.sortedStacks[from].room_label !== lists.sortedStacks[to].room_label) return null;
  let sorted = [...lists.sortedStacks];
  const [dragged] = sorted.splice(from, 1);
  sorted.splice(to, 0, dragged);
  if (!renumber) return { folderItems: lists.folderItems, sortedStacks: sorted };
  const { stacks, renamed } = renumberVideos(sorted, true);
  sorted = stacks;
  return { folderItems: applyNames(lists.folderItems, renamed), sortedStacks: sorted };
}

/** Everything back to the pile: sorted items of the folder become unsorted, videos lose their numbers. */
export function resetLists(lists: SortLists, assigned: Map<string, string>): SortLists {
  for (const stack of lists.sortedStacks) forgetExposures(stack, assigned);
  const sortedIds = new Set(lists.sortedStacks.map((s) => s.id));
  const folderItems = lists.folderItems.map((item) => {
    if (!sortedIds.has(item.id)) return item;
    const name = item.asset_type === 'Video' ? withoutNumber(item.name) : item.name;
    return { ...item, room_label: UNSORTED, name };
  });
  return { folderItems, sortedStacks: [] };
}

/** The stack with the chosen exposures gone: the first remaining one becomes primary when needed; null when none remain. */
export function withoutExposures(stack: AssetItem, chosen: ReadonlySet<string>): AssetItem | null {
  const remaining = stack.all_exposures.filter((p) => !chosen.has(p));
  if (remaining.length === 0) return null;
  const primary = chosen.has(stack.primary_path) ? remaining[0] : stack.primary_path;
  return { ...stack, all_exposures: remaining, primary_path: primary };
}

/** A list with the stack of this id replaced by `next`, or removed when `next` is null. */
export function replaceStack(items: readonly AssetItem[], id: string, next: AssetItem | null): AssetItem[] {
  const out: AssetItem[] = [];
  for (const item of items) {
    if (item.id !== id) out.push(item);
    else if (next) out.push(next);
  }
  return out;
}
