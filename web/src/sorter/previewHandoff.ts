// What the workspace hands the previewer: the stacks it steps through, the
// exposure shown first, and where it goes when the stack shown leaves.
import { type AssetItem, UNSORTED } from './assetItem';

export type DefaultExposure = 'dark' | 'medium' | 'bright';

/** The unsorted non-folder stacks of the pile, in pile order. */
export function unsortedSequence(folderItems: readonly AssetItem[]): AssetItem[] {
  return folderItems.filter((s) => s.room_label === UNSORTED && s.asset_type !== 'Folder');
}

/** The stacks the previewer steps among: the pile for an unsorted stack, else its group's sorted stacks. */
export function previewSequence(
  previewStack: AssetItem | null,
  folderItems: readonly AssetItem[],
  sortedStacks: readonly AssetItem[],
): AssetItem[] {
  if (!previewStack) return [];
  if (previewStack.room_label === UNSORTED) return unsortedSequence(folderItems);
  return sortedStacks.filter((s) => s.room_label === previewStack.room_label);
}

/** The exposure a bracket opens on: the darkest, the brightest or its primary. */
export function initialExposureIndex(stack: AssetItem, defaultExposure: DefaultExposure): number {
  if (stack.asset_type !== 'Bracket') return 0;
  if (defaultExposure === 'dark') return 0;
  if (defaultExposure === 'bright') return Math.max(stack.all_exposures.length - 1, 0);
  return Math.max(stack.all_exposures.indexOf(stack.primary_path), 0);
}

/**
 * The stack to preview once `leaving` leaves `sequence`: the one after it
 * (the first when it was last or not in it), or null when nothing else is left.
 */
export function nextAfterLeaving(sequence: readonly AssetItem[], leaving: AssetItem): AssetItem | null {
  const others = sequence.filter((s) => s.id !== leaving.id);
  if (others.length === 0) return null;
  const index = sequence.findIndex((s) => s.id === leaving.id);
  if (index < 0 || index >= sequence.length - 1) return others[0];
  return sequence[index + 1];
}

/** The stored default-exposure setting as the hand-off reads it: "medium" unless dark or bright. */
export function exposureSetting(value: unknown): DefaultExposure {
  return value === 'dark' || value === 'bright' ? value : 'medium';
}
