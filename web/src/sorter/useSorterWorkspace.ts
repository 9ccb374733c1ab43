// The sorter workspace's state: what it persists, the date and shoot
// folders below the output base, the source and the folder shown, and the
// scans of that folder merged with what has been sorted. The stack actions,
// the import panel, the previewer and Save & Sort all work on this.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { readText, writeText } from '../session/localStore';
import type { AssetItem } from './assetItem';
import { type Crumb, breadcrumbs } from './breadcrumbs';
import { chooseListed, dateFolderNames, shootFolderNames, todayKey } from './folderNames';
import { type MergeMemory, keepFolderItems, mergeScan, regroupCached, updateSortedStacks, withoutHidden } from './merge';
import type { SortLists } from './moves';
import {
  checkTokenExists,
  documentsFolder,
  getVideoServerPort,
  joinPath,
  listFolder,
  parentFolder,
  pathExists,
  pickFolder,
  readMaintainCurrentDate,
  scanDirectory,
  watchFolder,
} from './native';
import { LEGACY_SORTED_KEY, SORTED_KEY, groupsOfStacks, initialSortedStacks } from './storedStacks';

export const STORAGE_KEYS = {
  outputBaseFolder: 'sorter_base_output',
  sourceRoot: 'sorter_raw_media',
  currentPath: 'sorter_current_path',
  selectedDate: 'sorter_selected_date',
  selectedShoot: 'sorter_selected_shoot',
  sortedStacks: SORTED_KEY,
  processingNotes: 'sorter_global_notes',
} as const;

const TOKEN_POLL_MS = 3_000;
const DATE_REFRESH_MS = 60_000;
const RESCAN_MS = 3_000;
const WATCH_SETTLE_MS = 500;
export const UNHIDE_AFTER_MS = 10_000;

export interface WorkspaceOptions {
  isMobile: boolean;
}

function initialLists(): SortLists {
  return { folderItems: [], sortedStacks: initialSortedStacks(readText(SORTED_KEY), readText(LEGACY_SORTED_KEY)) };
}

export function useSorterWorkspace({ isMobile }: WorkspaceOptions) {
  const [hasToken, setHasToken] = useState(false);
  const [outputBaseFolder, setOutputBaseFolder] = useState<string | null>(() => readText(STORAGE_KEYS.outputBaseFolder));
  const [dateFolders, setDateFolders] = useState<string[]>([]);
  const [selectedDate, setSelectedDate] = useState(() => readText(STORAGE_KEYS.selectedDate) ?? '');
  const [shootFolders, setShootFolders] = useState<string[]>([]);
  const [selectedShoot, setSelectedShoot] = useState(() => readText(STORAGE_KEYS.selectedShoot) ?? '');
  const [sourceRoot, setSourceRoot] = useState<string | null>(() => readText(STORAGE_KEYS.sourceRoot));
  const [currentPath, setCurrentPath] = useState<string | null>(() => readText(STORAGE_KEYS.currentPath));
  const [lists, setListsState] = useState<SortLists>(initialLists);
  const [selectedIds, setSelectedIds] = useState<string[]>([]);
  const [previewStack, setPreviewStackState] = useState<AssetItem | null>(null);
  const [scanBusy, setScanBusy] = useState(false);
  const [operationBusy, setOperationBusy] = useState(false);
  const [committing, setCommitting] = useState(false);
  const [videoPort, setVideoPort] = useState<number | null>(null);
  const [generatorStart, setGeneratorStart] = useState(() => todayKey());
  const [generatorEnd, setGeneratorEnd] = useState(() => todayKey());
  const [setupOpen, setSetupOpen] = useState(false);
  const [processingNotes, setProcessingNotes] = useState(() => readText(STORAGE_KEYS.processingNotes) ?? '');
  // Restarts the watch of the shown folder when the same folder is chosen again.
  const [watchEpoch, setWatchEpoch] = useState(0);

  // Memories that change without redrawing.
  const listsRef = useRef(lists);
  const memory = useRef<MergeMemory>({ assignedGroups: new Map(), pendingGroupsByName: new Map() });
  const assignedGroups = memory.current.assignedGroups;
  const pendingGroupsByName = memory.current.pendingGroupsByName;
  const folderCache = useRef(new Map<string, readonly AssetItem[]>()).current;
  const hiddenPaths = useRef(new Set<string>()).current;
  const scanRequest = useRef(0);
  const scanInFlight = useRef(false);
  const commitInProgress = useRef(false);
  const shownFolderRef = useRef<string | null>(currentPath ?? sourceRoot);
  shownFolderRef.current = currentPath ?? sourceRoot;
  const busy = scanBusy || operationBusy;
  const busyRef = useRef(busy);
  busyRef.current = busy;

  /** Replaces the two lists at once; the ref is what later steps of an async action read. */
  const setLists = useCallback((next: SortLists) => {
    if (next.folderItems === listsRef.current.folderItems && next.sortedStacks === listsRef.current.sortedStacks) return;
    listsRef.current = next;
    setListsState(next);
  }, []);

  // Start-up: the older key's stacks move to the current key, their exposures into the group memory.
  useEffect(() => {
    for (const [path, group] of groupsOfStacks(listsRef.current.sortedStacks)) assignedGroups.set(path, group);
    try {
      window.localStorage.removeItem(LEGACY_SORTED_KEY);
    } catch {
      // Storage unavailable: nothing to remove.
    }
  }, [assignedGroups]);

  useEffect(() => {
    getVideoServerPort().then(setVideoPort, (error: unknown) => console.error('Failed to get video server port:', error));
  }, []);

  const refreshToken = useCallback(() => {
    checkTokenExists().then(
      (exists) => setHasToken(exists === true),
      () => setHasToken(false),
    );
  }, []);
  useEffect(() => {
    refreshToken();
    const timer = setInterval(refreshToken, TOKEN_POLL_MS);
    return () => clearInterval(timer);
  }, [refreshToken]);
  useEffect(() => {
    if (setupOpen) refreshToken();
  }, [setupOpen, refreshToken]);

  useEffect(() => {
    let timer: ReturnType<typeof setInterval> | undefined;
    let ended = false;
    const today = () => {
      const key = todayKey();
      setGeneratorStart((d) => (d === key ? d : key));
      setGeneratorEnd((d) => (d === key ? d : key));
    };
    readMaintainCurrentDate().then(
      (maintain) => {
        if (!maintain || ended) return;
        today();
        timer = setInterval(today, DATE_REFRESH_MS);
      },
      (error: unknown) => console.error('Failed to load settings in SorterTab', error),
    );
    return () => {
      ended = true;
      clearInterval(timer);
    };
  }, []);

  // Persistence: all seven keys together; the folder keys keep their last non-empty value.
  useEffect(() => {
    const folders: Array<[string, string | null]> = [
      [STORAGE_KEYS.outputBaseFolder, outputBaseFolder],
      [STORAGE_KEYS.sourceRoot, sourceRoot],
      [STORAGE_KEYS.currentPath, currentPath],
      [STORAGE_KEYS.selectedDate, selectedDate],
      [STORAGE_KEYS.selectedShoot, selectedShoot],
    ];
    for (const [key, value] of folders) if (value) writeText(key, value);
    writeText(STORAGE_KEYS.sortedStacks, JSON.stringify(lists.sortedStacks));
    writeText(STORAGE_KEYS.processingNotes, processingNotes);
  }, [outputBaseFolder, sourceRoot, currentPath, lists.sortedStacks, processingNotes, selectedDate, selectedShoot]);

  const outputBase = useCallback(async (): Promise<string | null> => {
    if (isMobile) return documentsFolder();
    return outputBaseFolder;
  }, [isMobile, outputBaseFolder]);

  const loadShootFolders = useCallback(async (base: string | null, date: string, force: boolean) => {
    if (!base || !date) return;
    try {
      const names = shootFolderNames(await listFolder(await joinPath(base, date)));
      setShootFolders(names);
      setSelectedShoot(chooseListed(names, readText(STORAGE_KEYS.selectedShoot), force));
    } catch (error) {
      console.error('Error scanning shoot folders:', error);
    }
  }, []);

  const loadDateFolders = useCallback(
    async (force: boolean) => {
      let base: string | null;
      let names: string[];
      try {
        base = await outputBase();
        if (!base) return;
        names = dateFolderNames(await listFolder(base));
      } catch (error) {
        console.error('Error scanning date folders:', error);
        return;
      }
      if (names.length === 0) {
        setDateFolders([]);
        setSelectedDate('');
        setShootFolders([]);
        setSelectedShoot('');
        return;
      }
      setDateFolders(names);
      const date = chooseListed(names, readText(STORAGE_KEYS.selectedDate), force);
      setSelectedDate(date);
      await loadShootFolders(base, date, force);
    },
    [outputBase, loadShootFolders],
  );

  useEffect(() => {
    void loadDateFolders(false);
  }, [loadDateFolders]);

  const scanFolder = useCallback(
    async (folder: string, showBusy: boolean) => {
      if (commitInProgress.current) return;
      if (!showBusy && scanInFlight.current) return;
      const request = ++scanRequest.current;
      scanInFlight.current = true;
      if (showBusy) setScanBusy(true);
      try {
        const scanned = await scanDirectory(folder);
        if (request !== scanRequest.current) return;
        const { folderItems, sortedStacks } = listsRef.current;
        const result = mergeScan(folder, withoutHidden(scanned, hiddenPaths), folderItems, sortedStacks, memory.current);
        folderCache.set(folder, result);
        setLists({
          folderItems: keepFolderItems(folderItems, result),
          sortedStacks: updateSortedStacks(sortedStacks, result),
        });
      } catch (error) {
        console.error('Failed to load directory:', error);
      } finally {
        if (request === scanRequest.current) {
          scanInFlight.current = false;
          setScanBusy(false);
        }
      }
    },
    [folderCache, hiddenPaths, setLists],
  );

  // Watching the folder shown: a first scan, then the poll, focus and the recursive watch.
  useEffect(() => {
    const folder = currentPath ?? sourceRoot;
    if (!folder) return undefined;
    let stopped = false;
    let settle: ReturnType<typeof setTimeout> | undefined;
    let stopWatch: (() => Promise<void>) | undefined;
    void scanFolder(folder, !folderCache.has(folder));
    const rescan = () => {
      if (!stopped) void scanFolder(folder, false);
    };
    const timer = setInterval(rescan, RESCAN_MS);
    window.addEventListener('focus', rescan);
    watchFolder(folder, () => {
      if (stopped) return;
      clearTimeout(settle);
      settle = setTimeout(rescan, WATCH_SETTLE_MS);
    }).then(
      (stop) => {
        if (stopped) void stop().catch(() => undefined);
        else stopWatch = stop;
      },
      (error: unknown) => console.error('Failed to watch folder:', error),
    );
    return () => {
      stopped = true;
      clearInterval(timer);
      clearTimeout(settle);
      window.removeEventListener('focus', rescan);
      void stopWatch?.().catch(() => undefined);
    };
  }, [currentPath, sourceRoot, watchEpoch, scanFolder, folderCache]);

  const enterFolder = useCallback(
    (folder: string) => {
      if (busyRef.current) return;
      hiddenPaths.clear();
      scanRequest.current++;
      scanInFlight.current = false;
      setCurrentPath(folder);
      shownFolderRef.current = folder;
      setSelectedIds([]);
      const cached = folderCache.get(folder);
      setLists({
        folderItems: cached ? regroupCached(cached, assignedGroups) : [],
        sortedStacks: listsRef.current.sortedStacks,
      });
      setWatchEpoch((n) => n + 1);
    },
    [assignedGroups, folderCache, hiddenPaths, setLists],
  );

  const selectSource = useCallback(async () => {
    let start: string | undefined;
    try {
      let path = sourceRoot;
      while (path) {
        if (await pathExists(path)) {
          start = path;
          break;
        }
        const parent = await parentFolder(path);
        if (parent === path) break;
        path = parent;
      }
    } catch (error) {
      console.error('Failed to resolve fallback path:', error);
    }
    let chosen: string | null;
    try {
      chosen = await pickFolder(start);
    } catch (error) {
      console.error('Failed to open the folder picker:', error);
      return;
    }
    if (!chosen) return;
    hiddenPaths.clear();
    setSourceRoot(chosen);
    setCurrentPath(chosen);
    shownFolderRef.current = chosen;
    setLists({ folderItems: [], sortedStacks: listsRef.current.sortedStacks });
    setSelectedIds([]);
    setWatchEpoch((n) => n + 1);
  }, [sourceRoot, hiddenPaths, setLists]);

  const chooseOutputBase = useCallback(async () => {
    try {
      const chosen = await pickFolder(outputBaseFolder ?? undefined);
      if (chosen) setOutputBaseFolder(chosen);
    } catch (error) {
      console.error('Failed to open the folder picker:', error);
    }
  }, [outputBaseFolder]);

  /** A date of the setup selector: its shoot folders are listed afresh. */
  const chooseDate = useCallback(
    async (date: string) => {
      setSelectedDate(date);
      await loadShootFolders(await outputBase(), date, true);
    },
    [loadShootFolders, outputBase],
  );

  /** Another target shoot: the notes of the previous one are not carried over. */
  const chooseShoot = useCallback((shoot: string) => {
    setSelectedShoot(shoot);
    setProcessingNotes('');
  }, []);

  const crumbs: Crumb[] = useMemo(() => breadcrumbs(sourceRoot, currentPath), [sourceRoot, currentPath]);

  /** Hides paths from scans while a commit or deletion runs. */
  const hidePaths = useCallback(
    (paths: Iterable<string>) => {
      for (const path of paths) hiddenPaths.add(path);
    },
    [hiddenPaths],
  );
  /** Shows the paths to scans again, after `delayMs` (at once when 0). */
  const unhidePaths = useCallback(
    (paths: readonly string[], delayMs: number) => {
      const release = () => paths.forEach((p) => hiddenPaths.delete(p));
      if (delayMs <= 0) release();
      else setTimeout(release, delayMs);
    },
    [hiddenPaths],
  );
  /** Suspends every scan while a commit runs; results of scans in flight are dropped. */
  const suspendScans = useCallback((suspended: boolean) => {
    commitInProgress.current = suspended;
    if (suspended) {
      scanRequest.current++;
      // The dropped scan no longer clears its mark: background rescans would wait forever.
      scanInFlight.current = false;
    }
  }, []);

  return {
    // state
    hasToken,
    outputBaseFolder,
    setOutputBaseFolder,
    dateFolders,
    selectedDate,
    setSelectedDate,
    shootFolders,
    selectedShoot,
    setSelectedShoot,
    sourceRoot,
    currentPath,
    folderItems: lists.folderItems,
    sortedStacks: lists.sortedStacks,
    selectedIds,
    setSelectedIds,
    previewStack,
    setPreviewStackState,
    busy,
    setOperationBusy,
    committing,
    setCommitting,
    videoPort,
    generatorStart,
    setGeneratorStart,
    generatorEnd,
    setGeneratorEnd,
    setupOpen,
    setSetupOpen,
    processingNotes,
    setProcessingNotes,
    crumbs,
    // memories
    listsRef,
    assignedGroups,
    folderCache,
    pendingGroupsByName,
    hiddenPaths,
    shownFolderRef,
    busyRef,
    // operations
    setLists,
    scanFolder,
    enterFolder,
    selectSource,
    chooseOutputBase,
    outputBase,
    loadDateFolders,
    loadShootFolders,
    chooseDate,
    chooseShoot,
    hidePaths,
    unhidePaths,
    suspendScans,
  };
}

export type SorterWorkspace = ReturnType<typeof useSorterWorkspace>;
