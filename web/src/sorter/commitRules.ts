// The rules of Save & Sort: which confirmation comes next, what the scans
// must not show while files move, and how the sorted stacks are mended after
// a commit that moved part of them.

/** What the rules read of a stack (the workspace's AssetItem). */
export interface CommitStack {
  id: string;
  primary_path: string;
  all_exposures: string[];
  room_label: string;
}

export type CommitStep = 'countMismatch' | 'missingNotes' | 'commit';

export interface CountCheck {
  mainCount: number;
  aerialCount: number;
  expectedImages: number | null;
  expectedAerials: number | null;
}

export function groupCount(stacks: readonly CommitStack[], group: string): number {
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

/** The last part of a path, with either separator. */
export function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

function folderOf(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut <= 0 ? path.slice(0, cut + 1) : path.slice(0, cut);
}

/** Full paths and bare file names of every primary and exposure, for the scans to leave out. */
export function hiddenEntriesOf(stacks: readonly CommitStack[]): string[] {
  const entries = new Set<string>();
  for (const stack of stacks) {
    for (const path of [stack.primary_path, ...stack.all_exposures]) {
      entries.add(path);
      entries.add(baseName(path));
    }
  }
  return [...entries];
}

/** The folders the exposures of `stacks` lie in, each once. */
export function exposureFolders(stacks: readonly CommitStack[]): string[] {
  return [...new Set(stacks.flatMap((stack) => stack.all_exposures.map(folderOf)))];
}

export interface PrunedStacks<S> {
  stacks: S[];
  /** Exposures no longer at their source: they leave the group memory. */
  removedExposures: string[];
}

/**
 * After a failed commit: each stack keeps only the exposures still at their
 * source, judged by the listing of their folder (null when it cannot be
 * listed, as with a pulled card: those exposures stay). A stack whose primary
 * exposure moved takes its first remaining one; a stack left empty is dropped.
 */
export function pruneAfterFailedCommit<S extends CommitStack>(
  stacks: readonly S[],
  listings: ReadonlyMap<string, ReadonlySet<string> | null>,
): PrunedStacks<S> {
  const removedExposures: string[] = [];
  const kept: S[] = [];
  for (const stack of stacks) {
    const remaining = stack.all_exposures.filter((path) => {
      const names = listings.get(folderOf(path));
      const present = names == null || names.has(baseName(path));
      if (!present) removedExposures.push(path);
      return present;
    });
    if (remaining.length === stack.all_exposures.length) {
      kept.push(stack);
    } else if (remaining.length > 0) {
      const primary = remaining.includes(stack.primary_path) ? stack.primary_path : remaining[0];
      kept.push({ ...stack, all_exposures: remaining, primary_path: primary });
    }
  }
  return { stacks: kept, removedExposures };
}
