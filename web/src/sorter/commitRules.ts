// The rules of Save & Sort: which confirmation comes next, and how the sorted
// stacks are mended after a commit that moved part of them.
import { type AssetItem, fileName } from './assetItem';
import { withoutExposures } from './moves';

export type CommitStep = 'countMismatch' | 'missingNotes' | 'commit';

export interface CountCheck {
  mainCount: number;
  aerialCount: number;
  expectedImages: number | null;
  expectedAerials: number | null;
}

export function groupCount(stacks: readonly AssetItem[], group: string): number {
  return stacks.filter((stack) => stack.room_label === group).length;
}

export function countsDiffer({ mainCount, aerialCount, expectedImages, expectedAerials }: CountCheck): boolean {
  return (expectedImages !== null && expectedImages !== mainCount) || (expectedAerials !== null && expectedAerials !== aerialCount);
}

/** The step after the existing-media check: the count check, then the notes check, then the commit. */
export function stepAfterExistingMedia(check: CountCheck, notes: string): CommitStep {
  return countsDiffer(check) ? 'countMismatch' : stepAfterCountCheck(notes);
}

export function stepAfterCountCheck(notes: string): CommitStep {
  return notes.trim() === '' ? 'missingNotes' : 'commit';
}

function folderOf(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut <= 0 ? path.slice(0, cut + 1) : path.slice(0, cut);
}

/** The folders the exposures of `stacks` lie in, each once. */
export function exposureFolders(stacks: readonly AssetItem[]): string[] {
  return [...new Set(stacks.flatMap((stack) => stack.all_exposures.map(folderOf)))];
}

export interface PrunedStacks {
  stacks: AssetItem[];
  /** Exposures no longer at their source: they leave the group memory. */
  removedExposures: string[];
}

/**
 * After a failed commit: each stack keeps only the exposures still at their
 * source, judged by the listing of their folder (null when it cannot be
 * listed, as with a pulled card: those exposures stay). A stack whose primary
 * exposure moved takes its first remaining one; a stack left empty is dropped.
 */
export function pruneAfterFailedCommit(
  stacks: readonly AssetItem[],
  listings: ReadonlyMap<string, ReadonlySet<string> | null>,
): PrunedStacks {
  const removedExposures: string[] = [];
  const kept: AssetItem[] = [];
  for (const stack of stacks) {
    const gone = new Set(
      stack.all_exposures.filter((path) => {
        const names = listings.get(folderOf(path));
        return names != null && !names.has(fileName(path));
      }),
    );
    removedExposures.push(...gone);
    const rest = gone.size === 0 ? stack : withoutExposures(stack, gone);
    if (rest) kept.push(rest);
  }
  return { stacks: kept, removedExposures };
}
