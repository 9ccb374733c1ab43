// Save & Sort: the chain of confirmations (existing media, count mismatch,
// missing notes) and the commit of the sorted stacks into the target shoot.
import { useCallback, useEffect, useRef, useState } from 'react';
import { type AssetItem, hiddenEntries, stackPaths } from './assetItem';
import { type CommitStep, exposureFolders, groupCount, pruneAfterFailedCommit, stepAfterCountCheck, stepAfterExistingMedia } from './commitRules';
import { invoke, joinPath, listFolder } from './native';
import { UNHIDE_AFTER_MS } from './useSorterWorkspace';

export const FINISHED_MS = 3000;
export const RESUME_SCANS_MS = 1000;

const STEPS_INCOMPLETE = 'Please ensure Steps 1, 2, and 3 are complete so we know where to save the files.';

/** What the commit needs of the sorter workspace's state and scans (see commitWorkspace.ts). */
export interface CommitWorkspace {
  setCommitting(on: boolean): void;
  /** Suspends the folder scans and drops the results of scans in flight. */
  beginCommit(): void;
  /** Resumes the scans; with `rescan`, rescans the current folder (or the source root) in the background. */
  endCommit(rescan: boolean): void;
  hidePaths(entries: readonly string[]): void;
  /** Shows the entries to the scans again after `delayMs` (at once when 0). */
  unhidePaths(entries: readonly string[], delayMs: number): void;
  /** The stacks landed: out of the pile, the group memory and the sorted list; selection and folder cache emptied. */
  commitLanded(stacks: readonly AssetItem[]): void;
  /** A commit moved part of the stacks: these are what is left to sort, the exposures gone from their source. */
  commitFailed(original: readonly AssetItem[], kept: AssetItem[], removedExposures: readonly string[]): void;
}

export interface SaveAndSortInput {
  /** The output base: the Documents folder on a phone, else the chosen base folder. */
  outputBase(): string | null | Promise<string | null>;
  selectedDate: string;
  selectedShoot: string;
  sortedStacks: readonly AssetItem[];
  expectedImages: number | null;
  expectedAerials: number | null;
  processingNotes: string;
  workspace: CommitWorkspace;
}

export interface SaveAndSort {
  finished: boolean;
  existingMediaOpen: boolean;
  countMismatchOpen: boolean;
  missingNotesOpen: boolean;
  mainCount: number;
  aerialCount: number;
  startCommit(): Promise<void>;
  continueAfterExistingMedia(): void;
  continueAfterCountMismatch(): void;
  continueAfterMissingNotes(): void;
  /** "No, Go Back" or a click outside: ends the chain. */
  goBack(): void;
}

/** Which exposures are still at their source, by listing their folders (null where one cannot be listed). */
async function sourceListings(stacks: readonly AssetItem[]): Promise<Map<string, Set<string> | null>> {
  const folders = exposureFolders(stacks);
  const names = await Promise.all(
    folders.map((folder) =>
      listFolder(folder).then(
        (entries) => new Set(entries.map((entry) => entry.name)),
        () => null,
      ),
    ),
  );
  return new Map(folders.map((folder, i) => [folder, names[i] ?? null]));
}

export function useSaveAndSort(input: SaveAndSortInput): SaveAndSort {
  const [finished, setFinished] = useState(false);
  const [existingMediaOpen, setExistingMediaOpen] = useState(false);
  const [countMismatchOpen, setCountMismatchOpen] = useState(false);
  const [missingNotesOpen, setMissingNotesOpen] = useState(false);
  const latest = useRef(input);
  latest.current = input;
  const timers = useRef<Array<ReturnType<typeof setTimeout>>>([]);
  useEffect(() => () => timers.current.forEach(clearTimeout), []);
  const later = (ms: number, run: () => void) => timers.current.push(setTimeout(run, ms));

  const mainCount = groupCount(input.sortedStacks, 'Main');
  const aerialCount = groupCount(input.sortedStacks, 'Aerials');

  /** base/date/shoot, or null after telling the photographer what is missing. */
  const shootFolder = useCallback(async (): Promise<string | null> => {
    const { selectedDate, selectedShoot } = latest.current;
    const base = await latest.current.outputBase();
    if (!base || !selectedDate || !selectedShoot) {
      alert(STEPS_INCOMPLETE);
      return null;
    }
    return joinPath(base, selectedDate, selectedShoot);
  }, []);

  const commitSorted = useCallback(async () => {
    const outputFolder = await shootFolder();
    if (outputFolder === null) return;
    const { sortedStacks, workspace } = latest.current;
    if (sortedStacks.length === 0) {
      alert('No images have been sorted yet!');
      return;
    }
    const stacks = [...sortedStacks];
    const hidden = hiddenEntries(stacks.flatMap(stackPaths));
    workspace.setCommitting(true);
    workspace.beginCommit();
    workspace.hidePaths(hidden);
    try {
      await invoke('commit_sorted_stacks', { stacks, outputFolder });
      workspace.commitLanded(stacks);
      setFinished(true);
      later(FINISHED_MS, () => setFinished(false));
      later(RESUME_SCANS_MS, () => latest.current.workspace.endCommit(true));
      workspace.unhidePaths(hidden, UNHIDE_AFTER_MS);
    } catch (error) {
      console.error('Error committing files:', error);
      alert(`Error committing files: ${String(error)}`);
      // What moved is no longer at its source: a retry must not send it again.
      const pruned = pruneAfterFailedCommit(stacks, await sourceListings(stacks));
      workspace.commitFailed(stacks, pruned.stacks, pruned.removedExposures);
      workspace.endCommit(false);
      workspace.unhidePaths(hidden, 0);
    } finally {
      workspace.setCommitting(false);
    }
  }, [shootFolder]);

  const go = useCallback(
    (step: CommitStep) => {
      if (step === 'countMismatch') setCountMismatchOpen(true);
      else if (step === 'missingNotes') setMissingNotesOpen(true);
      else void commitSorted();
    },
    [commitSorted],
  );

  const afterExistingMedia = useCallback(() => {
    setExistingMediaOpen(false);
    const { sortedStacks, expectedImages, expectedAerials, processingNotes } = latest.current;
    go(
      stepAfterExistingMedia(
        {
          mainCount: groupCount(sortedStacks, 'Main'),
          aerialCount: groupCount(sortedStacks, 'Aerials'),
          expectedImages,
          expectedAerials,
        },
        processingNotes,
      ),
    );
  }, [go]);

  const startCommit = useCallback(async () => {
    const outputFolder = await shootFolder();
    if (outputFolder === null) return;
    let hasMedia = false;
    try {
      hasMedia = await invoke<boolean>('check_directory_has_files', { path: outputFolder });
    } catch (error) {
      console.error('Error checking directory for existing files:', error);
    }
    if (hasMedia) setExistingMediaOpen(true);
    else afterExistingMedia();
  }, [shootFolder, afterExistingMedia]);

  const afterCountMismatch = useCallback(() => {
    setCountMismatchOpen(false);
    go(stepAfterCountCheck(latest.current.processingNotes));
  }, [go]);

  const afterMissingNotes = useCallback(() => {
    setMissingNotesOpen(false);
    void commitSorted();
  }, [commitSorted]);

  const goBack = useCallback(() => {
    setExistingMediaOpen(false);
    setCountMismatchOpen(false);
    setMissingNotesOpen(false);
  }, []);

  return {
    finished,
    existingMediaOpen,
    countMismatchOpen,
    missingNotesOpen,
    mainCount,
    aerialCount,
    startCommit,
    continueAfterExistingMedia: afterExistingMedia,
    continueAfterCountMismatch: afterCountMismatch,
    continueAfterMissingNotes: afterMissingNotes,
    goBack,
  };
}
