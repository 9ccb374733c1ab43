// What the photographer does with stacks: select, move between groups,
// reorder the video columns, reset, rename and delete on disk, and open the
// previewer. Works on the workspace state of useSorterWorkspace.
import { type MouseEvent, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { DragEndEvent } from '@dnd-kit/core';
import { type AssetItem, UNSORTED, fileName, hiddenEntries, stackPaths, stem } from './assetItem';
import { pendingKey, withoutHidden } from './merge';
import { type SortLists, moveStacks, reorderSorted, replaceStack, resetLists, withoutExposures } from './moves';
import { askWarning, deleteAsset, renameAsset, scanDirectory } from './native';
import { type DefaultExposure, initialExposureIndex, nextAfterLeaving, previewSequence, unsortedSequence } from './previewHandoff';
import { isWithin, nameAfterRename, parentOf, renamedPaths, stackMoved } from './renamePaths';
import { UNHIDE_AFTER_MS, type SorterWorkspace } from './useSorterWorkspace';

export interface StackActionOptions {
  numberVideosInOrder: boolean;
  defaultExposure: DefaultExposure;
}

export interface RenameDialogState {
  stack: AssetItem;
  fields: string[];
}

export interface DeleteExposuresState {
  stack: AssetItem;
  chosen: string[];
}

const PREVIEW_AFTER_RENAME_MS = 150;

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function useStackActions(ws: SorterWorkspace, { numberVideosInOrder, defaultExposure }: StackActionOptions) {
  const { listsRef, setLists, assignedGroups, folderCache, shownFolderRef, busyRef } = ws;
  const { hiddenPaths, pendingGroupsByName, hidePaths, unhidePaths, scanFolder } = ws;
  const { setOperationBusy, setPreviewStackState, setSelectedIds } = ws;
  const selectedIdsRef = useRef(ws.selectedIds);
  selectedIdsRef.current = ws.selectedIds;
  const currentPathRef = useRef(ws.currentPath);
  currentPathRef.current = ws.currentPath;
  const [exposureIndex, setExposureIndex] = useState(0);
  const [resetOpen, setResetOpen] = useState(false);
  const [renameDialog, setRenameDialog] = useState<RenameDialogState | null>(null);
  const [deleteDialog, setDeleteDialog] = useState<DeleteExposuresState | null>(null);
  const lastUnsortedPreview = useRef<AssetItem | null>(null);
  const previewRef = useRef(ws.previewStack);
  previewRef.current = ws.previewStack;

  /** The two lists replaced, with the shown folder's cache entry following the pile. */
  const applyLists = useCallback(
    (next: SortLists) => {
      const folder = shownFolderRef.current;
      if (folder && next.folderItems !== listsRef.current.folderItems) folderCache.set(folder, next.folderItems);
      setLists(next);
    },
    [folderCache, listsRef, setLists, shownFolderRef],
  );

  const setPreviewStack = useCallback(
    (stack: AssetItem | null) => {
      if (stack && stack.room_label === UNSORTED) lastUnsortedPreview.current = stack;
      previewRef.current = stack;
      setPreviewStackState(stack);
      if (stack) setExposureIndex(initialExposureIndex(stack, defaultExposure));
    },
    [defaultExposure, setPreviewStackState],
  );

  // A changed default exposure applies to the stack shown.
  useEffect(() => {
    if (previewRef.current) setExposureIndex(initialExposureIndex(previewRef.current, defaultExposure));
  }, [defaultExposure]);

  const sequence = useMemo(
    () => previewSequence(ws.previewStack, ws.folderItems, ws.sortedStacks),
    [ws.previewStack, ws.folderItems, ws.sortedStacks],
  );

  const currentSequence = () => previewSequence(previewRef.current, listsRef.current.folderItems, listsRef.current.sortedStacks);

  const toggleSelection = useCallback(
    (id: string) => setSelectedIds((ids) => (ids.includes(id) ? ids.filter((i) => i !== id) : [...ids, id])),
    [setSelectedIds],
  );

  const selectAllUnsorted = useCallback(() => {
    const pile = unsortedSequence(listsRef.current.folderItems).map((s) => s.id);
    setSelectedIds((ids) => {
      if (pile.every((id) => ids.includes(id))) return ids.filter((id) => !pile.includes(id));
      return [...ids, ...pile.filter((id) => !ids.includes(id))];
    });
  }, [listsRef, setSelectedIds]);

  const moveStack = useCallback(
    (id: string, group: string) => {
      const before = currentSequence();
      const result = moveStacks(listsRef.current, [id], group, numberVideosInOrder, assignedGroups);
      if (result.moved.length === 0) return;
      applyLists(result);
      setSelectedIds((ids) => ids.filter((i) => i !== id));
      const shown = previewRef.current;
      if (shown && shown.id === id) setPreviewStack(nextAfterLeaving(before, shown));
    },
    [applyLists, assignedGroups, listsRef, numberVideosInOrder, setPreviewStack, setSelectedIds],
  );

  const moveSelected = useCallback(
    (group: string) => {
      applyLists(moveStacks(listsRef.current, selectedIdsRef.current, group, numberVideosInOrder, assignedGroups));
      setSelectedIds([]);
    },
    [applyLists, assignedGroups, listsRef, numberVideosInOrder, setSelectedIds],
  );

  const handleDragEnd = useCallback(
    ({ active, over }: Pick<DragEndEvent, 'active' | 'over'>) => {
      const next = reorderSorted(listsRef.current, String(active.id), over ? String(over.id) : null, numberVideosInOrder);
      if (next) applyLists(next);
    },
    [applyLists, listsRef, numberVideosInOrder],
  );

  const resetSorting = useCallback(() => {
    if (listsRef.current.sortedStacks.length === 0) {
      setResetOpen(false);
      return;
    }
    applyLists(resetLists(listsRef.current, assignedGroups));
    setResetOpen(false);
    if (previewRef.current && previewRef.current.room_label !== UNSORTED) setPreviewStack(null);
    setSelectedIds([]);
  }, [applyLists, assignedGroups, listsRef, setPreviewStack, setSelectedIds]);

  const jumpToGroup = useCallback(
    (group: string) => {
      const members = listsRef.current.sortedStacks.filter((s) => s.room_label === group);
      if (members.length > 0) setPreviewStack(members[members.length - 1]);
    },
    [listsRef, setPreviewStack],
  );

  /** The last unsorted stack previewed while it is still unsorted, else the first of the pile. */
  const openUnsorted = useCallback(() => {
    const pile = unsortedSequence(listsRef.current.folderItems);
    const last = lastUnsortedPreview.current;
    const still = last ? pile.find((s) => s.id === last.id) : undefined;
    if (still ?? pile[0]) setPreviewStack(still ?? pile[0]);
  }, [listsRef, setPreviewStack]);

  const openRenameModal = useCallback((stack: AssetItem, event?: MouseEvent) => {
    event?.stopPropagation();
    if (busyRef.current) return;
    const fields = stack.asset_type === 'Bracket' ? stack.all_exposures.map((p) => stem(fileName(p))) : [stack.name];
    setRenameDialog({ stack, fields });
  }, [busyRef]);

  /** Sorted stacks inside a folder that was renamed on disk follow it, with their memories. */
  const followRenamedFolder = useCallback(
    (from: string, to: string) => {
      const { folderItems, sortedStacks } = listsRef.current;
      for (const [path, group] of [...assignedGroups]) {
        if (!isWithin(path, from)) continue;
        assignedGroups.delete(path);
        assignedGroups.set(to + path.slice(from.length), group);
      }
      for (const [folder, items] of [...folderCache]) {
        if (!isWithin(folder, from)) continue;
        folderCache.delete(folder);
        folderCache.set(to + folder.slice(from.length), items.map((s) => stackMoved(s, from, to)));
      }
      setLists({ folderItems, sortedStacks: sortedStacks.map((s) => stackMoved(s, from, to)) });
    },
    [assignedGroups, folderCache, listsRef, setLists],
  );

  /** Sorted stacks inside a folder deleted on disk are gone too, with their memories. */
  const dropDeletedFolder = useCallback(
    (folderPath: string) => {
      const { folderItems, sortedStacks } = listsRef.current;
      const inside = (s: AssetItem) => isWithin(s.primary_path, folderPath);
      for (const stack of sortedStacks.filter(inside)) for (const p of stack.all_exposures) assignedGroups.delete(p);
      for (const folder of [...folderCache.keys()]) if (isWithin(folder, folderPath)) folderCache.delete(folder);
      setLists({ folderItems, sortedStacks: sortedStacks.filter((s) => !inside(s)) });
    },
    [assignedGroups, folderCache, listsRef, setLists],
  );

  /**
   * A sorted stack renamed in a folder other than the one shown: that
   * folder is scanned on its own (the pile, its cache and the scan order stay
   * as they are) and the renamed stack gets its group back.
   */
  const regroupInFolder = useCallback(
    async (folder: string, name: string) => {
      const key = pendingKey(folder, name);
      try {
        const scanned = withoutHidden(await scanDirectory(folder), hiddenPaths);
        const group = pendingGroupsByName.get(key);
        const found = scanned.find((s) => s.name === name);
        if (group === undefined || !found) return;
        pendingGroupsByName.delete(key);
        for (const path of found.all_exposures) assignedGroups.set(path, group);
        const { folderItems, sortedStacks } = listsRef.current;
        if (!sortedStacks.some((s) => s.primary_path === found.primary_path)) {
          setLists({ folderItems, sortedStacks: [...sortedStacks, { ...found, room_label: group }] });
        }
        folderCache.delete(folder);
      } catch (error) {
        console.error('Failed to load directory:', error);
      }
    },
    [assignedGroups, folderCache, listsRef, setLists, hiddenPaths, pendingGroupsByName],
  );

  const renameStack = useCallback(async () => {
    if (!renameDialog) return;
    const { stack, fields } = renameDialog;
    let newNames: string[];
    if (stack.asset_type === 'Bracket') {
      if (fields.some((f) => f.trim() === '')) {
        window.alert('Names cannot be empty.');
        return;
      }
      newNames = fields;
    } else {
      if (fields[0] === '' || fields[0] === stack.name) {
        setRenameDialog(null);
        return;
      }
      newNames = [fields[0]];
    }
    setOperationBusy(true);
    try {
      await renameAsset(stack, newNames);
    } catch (error) {
      console.error('Rename failed:', error);
      window.alert(`Rename failed: ${errorText(error)}`);
      setOperationBusy(false);
      return;
    }
    const stackFolder = parentOf(stack.primary_path);
    const shown = shownFolderRef.current;
    const wasSorted = stack.room_label !== UNSORTED;
    if (wasSorted) {
      const name = nameAfterRename(stack, newNames);
      pendingGroupsByName.set(pendingKey(stackFolder, name), stack.room_label);
      for (const path of stack.all_exposures) assignedGroups.delete(path);
      const { folderItems, sortedStacks } = listsRef.current;
      setLists({ folderItems, sortedStacks: sortedStacks.filter((s) => s.id !== stack.id) });
      if (stackFolder !== shown) await regroupInFolder(stackFolder, name);
    }
    if (stack.asset_type === 'Folder') {
      const to = renamedPaths(stack, newNames).get(stack.primary_path);
      if (to) followRenamedFolder(stack.primary_path, to);
    }
    setRenameDialog(null);
    if (!currentPathRef.current || !shown) {
      setOperationBusy(false);
      return;
    }
    folderCache.delete(shown);
    await scanFolder(shown, false);
    setOperationBusy(false);
    setTimeout(() => {
      if (previewRef.current?.id !== stack.id) return;
      const wanted = newNames[0].toLowerCase();
      const match = listsRef.current.folderItems.find((s) => {
        const name = s.name.toLowerCase();
        return name.includes(wanted) || wanted.includes(name);
      });
      if (match) setPreviewStack(match);
    }, PREVIEW_AFTER_RENAME_MS);
  }, [assignedGroups, folderCache, followRenamedFolder, listsRef, regroupInFolder, renameDialog, setLists, setPreviewStack, shownFolderRef, pendingGroupsByName, scanFolder, setOperationBusy]);

  /** After the stack shown in the previewer left the pile: the next unsorted one, or none. */
  const previewAfterRemoval = useCallback(
    (removed: AssetItem, unsortedBefore: readonly AssetItem[]) => {
      if (previewRef.current?.id !== removed.id) return;
      setPreviewStack(unsortedBefore.length <= 1 ? null : nextAfterLeaving(unsortedBefore, removed));
    },
    [setPreviewStack],
  );

  /** Deletes on disk with the paths hidden from scans meanwhile; false, after the alert, when it failed. */
  const deleteOnDisk = useCallback(
    async (target: AssetItem, paths: readonly string[]) => {
      const hidden = hiddenEntries(paths);
      hidePaths(hidden);
      try {
        await deleteAsset(target);
      } catch (error) {
        console.error('Delete failed:', error);
        window.alert(`Delete failed: ${errorText(error)}`);
        unhidePaths(hidden, 0);
        return false;
      }
      unhidePaths(hidden, UNHIDE_AFTER_MS);
      return true;
    },
    [hidePaths, unhidePaths],
  );

  const deleteStack = useCallback(
    async (stack: AssetItem) => {
      if (busyRef.current) return;
      const message = `Are you sure you want to permanently delete "${stack.name}" from your device? This action cannot be undone.`;
      try {
        if (!(await askWarning(message, 'Confirm Deletion'))) return;
      } catch (error) {
        console.error('Delete failed:', error);
        return;
      }
      setOperationBusy(true);
      const unsortedBefore = unsortedSequence(listsRef.current.folderItems);
      if (!(await deleteOnDisk(stack, stackPaths(stack)))) {
        setOperationBusy(false);
        return;
      }
      for (const path of stack.all_exposures) assignedGroups.delete(path);
      const { folderItems, sortedStacks } = listsRef.current;
      applyLists({ folderItems: replaceStack(folderItems, stack.id, null), sortedStacks: replaceStack(sortedStacks, stack.id, null) });
      if (stack.asset_type === 'Folder') dropDeletedFolder(stack.primary_path);
      previewAfterRemoval(stack, unsortedBefore);
      setOperationBusy(false);
    },
    [applyLists, assignedGroups, busyRef, deleteOnDisk, dropDeletedFolder, listsRef, previewAfterRemoval, setOperationBusy],
  );

  const requestDelete = useCallback(
    (stack: AssetItem, event?: MouseEvent) => {
      event?.stopPropagation();
      if (busyRef.current) return;
      if (stack.asset_type === 'Bracket') setDeleteDialog({ stack, chosen: [...stack.all_exposures] });
      else void deleteStack(stack);
    },
    [busyRef, deleteStack],
  );

  const deleteExposures = useCallback(async () => {
    if (!deleteDialog) return;
    const { stack, chosen } = deleteDialog;
    if (chosen.length === 0) {
      setDeleteDialog(null);
      return;
    }
    setOperationBusy(true);
    const unsortedBefore = unsortedSequence(listsRef.current.folderItems);
    if (!(await deleteOnDisk({ ...stack, all_exposures: chosen }, chosen))) {
      setOperationBusy(false);
      return;
    }
    const gone = new Set(chosen);
    for (const path of chosen) assignedGroups.delete(path);
    const { folderItems, sortedStacks } = listsRef.current;
    const current = folderItems.find((s) => s.id === stack.id) ?? sortedStacks.find((s) => s.id === stack.id) ?? stack;
    const remaining = withoutExposures(current, gone);
    applyLists({
      folderItems: replaceStack(folderItems, stack.id, remaining),
      sortedStacks: replaceStack(sortedStacks, stack.id, remaining),
    });
    if (previewRef.current?.id === stack.id) {
      if (remaining) setPreviewStack(remaining);
      else previewAfterRemoval(stack, unsortedBefore);
    }
    setDeleteDialog(null);
    setOperationBusy(false);
  }, [applyLists, assignedGroups, deleteDialog, deleteOnDisk, listsRef, previewAfterRemoval, setPreviewStack, setOperationBusy]);

  return {
    exposureIndex,
    setExposureIndex,
    previewSequence: sequence,
    setPreviewStack,
    openUnsorted,
    jumpToGroup,
    toggleSelection,
    selectAllUnsorted,
    moveStack,
    moveSelected,
    handleDragEnd,
    resetOpen,
    setResetOpen,
    resetSorting,
    renameDialog,
    setRenameDialog,
    openRenameModal,
    renameStack,
    deleteDialog,
    setDeleteDialog,
    requestDelete,
    deleteStack,
    deleteExposures,
  };
}

export type StackActions = ReturnType<typeof useStackActions>;
