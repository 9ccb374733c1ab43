// Save & Sort's hold on the sorter workspace: scans paused while files move,
// and the lists after a commit that landed or moved part of the stacks.
import type { AssetItem } from './assetItem';
import type { CommitWorkspace } from './useSaveAndSort';
import type { SorterWorkspace } from './useSorterWorkspace';

/** The folder items with each committed stack replaced by what is left of it, or gone. */
function itemsAfterCommit(items: readonly AssetItem[], committed: readonly AssetItem[], kept: readonly AssetItem[]): AssetItem[] {
  const committedIds = new Set(committed.map((stack) => stack.id));
  const left = new Map(kept.map((stack) => [stack.id, stack]));
  return items.flatMap((item) => (committedIds.has(item.id) ? (left.has(item.id) ? [left.get(item.id) as AssetItem] : []) : [item]));
}

export function commitWorkspaceOf(ws: SorterWorkspace): CommitWorkspace {
  return {
    setCommitting: ws.setCommitting,
    beginCommit: () => ws.suspendScans(true),
    endCommit: (rescan) => {
      ws.suspendScans(false);
      const folder = ws.shownFolderRef.current;
      if (rescan && folder) void ws.scanFolder(folder, false);
    },
    hidePaths: ws.hidePaths,
    unhidePaths: ws.unhidePaths,
    commitLanded: (stacks) => {
      for (const stack of stacks) for (const path of stack.all_exposures) ws.assignedGroups.delete(path);
      ws.folderCache.clear();
      ws.setLists({ folderItems: itemsAfterCommit(ws.listsRef.current.folderItems, stacks, []), sortedStacks: [] });
      ws.setSelectedIds([]);
    },
    commitFailed: (original, kept, removedExposures) => {
      for (const path of removedExposures) ws.assignedGroups.delete(path);
      const folderItems = itemsAfterCommit(ws.listsRef.current.folderItems, original, kept);
      const folder = ws.shownFolderRef.current;
      if (folder) ws.folderCache.set(folder, folderItems);
      ws.setLists({ folderItems, sortedStacks: kept });
    },
  };
}
