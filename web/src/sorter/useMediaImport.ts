// The media import panel's state and operations, held by the sorter
// workspace: drive polling and auto-browse, the source browser, ticks, the
// copy with its progress and cancel, and ejection.
import { useCallback, useEffect, useRef, useState } from 'react';
import { readText, removeText, writeText } from '../session/localStore';
import { atSourceTop, autoBrowseStep, driveOf, offeredDrives, folderAbove } from './drivePaths';
import { EMPTY_SELECTION, type ImportSelection, toggleImportSelection, toggleSelectAll } from './importSelection';
import { type ImportProgress, invoke, type LocalEntry, listenImportProgress, pickFolder } from './native';

export const IMPORT_PATH_KEY = 'sorter_import_path';
export const LAST_IMPORT_DEST_KEY = 'sorter_last_import_dest';
export const DRIVE_POLL_MS = 3000;
export const EJECT_HIDE_MS = 10_000;

export interface MediaImport {
  open: boolean;
  drives: string[];
  sourcePath: string;
  entries: LocalEntry[];
  selection: ImportSelection;
  importing: boolean;
  progress: ImportProgress | null;
  done: boolean;
  drivesLoading: boolean;
  ejecting: boolean;
  /** The listed drive that holds the source path. */
  currentDrive: string | null;
  /** "Up" has nowhere to go. */
  atTop: boolean;
  openImportPanel(): void;
  closeImportPanel(): void;
  loadDrives(silent?: boolean): Promise<void>;
  browseSource(path: string): Promise<void>;
  goUpSource(): void;
  toggleImportSelection(index: number, path: string, shift: boolean): void;
  toggleSelectAll(): void;
  importSelected(): Promise<void>;
  cancelImport(): void;
  ejectDrive(): Promise<void>;
}

const sameList = (a: readonly string[], b: readonly string[]) => JSON.stringify(a) === JSON.stringify(b);

export function useMediaImport(): MediaImport {
  const [open, setOpen] = useState(false);
  const [drives, setDrives] = useState<string[]>([]);
  const [sourcePath, setSourcePath] = useState(() => readText(IMPORT_PATH_KEY) ?? '');
  const [entries, setEntries] = useState<LocalEntry[]>([]);
  const [selection, setSelection] = useState<ImportSelection>(EMPTY_SELECTION);
  const [importing, setImporting] = useState(false);
  const [progress, setProgress] = useState<ImportProgress | null>(null);
  const [done, setDone] = useState(false);
  const [drivesLoading, setDrivesLoading] = useState(false);
  const [ejecting, setEjecting] = useState(false);

  const recentlyEjected = useRef(new Set<string>());
  const previousDrives = useRef<string[]>([]);
  const firstOpen = useRef(true);
  const drivesRef = useRef(drives);
  drivesRef.current = drives;
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  const later = useCallback((ms: number, run: () => void) => {
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      run();
    }, ms);
    timers.current.add(timer);
    return timer;
  }, []);
  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  const hideDrive = useCallback(
    (drive: string) => {
      recentlyEjected.current.add(drive);
      later(EJECT_HIDE_MS, () => recentlyEjected.current.delete(drive));
    },
    [later],
  );

  const loadDrives = useCallback(async (silent = false) => {
    if (!silent) setDrivesLoading(true);
    try {
      const listed = await invoke<string[]>('get_connected_drives');
      const next = offeredDrives(listed, recentlyEjected.current);
      setDrives((current) => (sameList(current, next) ? current : next));
    } catch (error) {
      console.error('Failed to fetch drives:', error);
    } finally {
      if (!silent) setDrivesLoading(false);
    }
  }, []);

  const clearSource = useCallback(() => {
    setSourcePath('');
    setEntries([]);
  }, []);

  const browseSource = useCallback(
    async (path: string) => {
      setSourcePath(path);
      if (path) writeText(IMPORT_PATH_KEY, path);
      setSelection(EMPTY_SELECTION);
      setDone(false);
      try {
        setEntries(await invoke<LocalEntry[]>('list_directory', { path }));
      } catch (error) {
        console.error('Failed to read directory:', error);
        clearSource();
        removeText(IMPORT_PATH_KEY);
        const drive = driveOf(path, drivesRef.current);
        if (drive) {
          hideDrive(drive);
          setDrives((current) => current.filter((d) => d !== drive));
        }
      }
    },
    [clearSource, hideDrive],
  );

  // Poll while the panel is open and nothing is being copied.
  useEffect(() => {
    if (!open || importing) return;
    void loadDrives(true);
    const timer = setInterval(() => void loadDrives(true), DRIVE_POLL_MS);
    return () => clearInterval(timer);
  }, [open, importing, loadDrives]);

  // Follow drives as they come and go; a newer evaluation cancels a pending browse.
  useEffect(() => {
    const step = autoBrowseStep({
      open,
      firstOpen: firstOpen.current,
      drives,
      previousDrives: previousDrives.current,
      sourcePath,
      rememberedPath: readText(IMPORT_PATH_KEY) ?? '',
    });
    previousDrives.current = drives;
    firstOpen.current = step.firstOpen;
    const { action } = step;
    if (action.kind === 'clear') clearSource();
    if (action.kind !== 'browse') return;
    const timer = later(action.delayMs, () => void browseSource(action.path));
    return () => {
      clearTimeout(timer);
      timers.current.delete(timer);
    };
  }, [open, drives, sourcePath, browseSource, clearSource, later]);

  const openImportPanel = useCallback(() => {
    setOpen(true);
    firstOpen.current = true;
    previousDrives.current = [];
    setSelection(EMPTY_SELECTION);
    setDone(false);
  }, []);

  const closeImportPanel = useCallback(() => setOpen(false), []);

  const currentDrive = driveOf(sourcePath, drives);
  const atTop = !sourcePath || atSourceTop(sourcePath, drives);

  const goUpSource = useCallback(() => {
    if (importing || !sourcePath || atSourceTop(sourcePath, drivesRef.current)) return;
    void browseSource(folderAbove(sourcePath));
  }, [importing, sourcePath, browseSource]);

  const toggleRow = useCallback(
    (index: number, path: string, shift: boolean) => {
      if (importing) return;
      setSelection((current) => toggleImportSelection(current, entries.map((e) => e.path), index, path, shift));
    },
    [importing, entries],
  );

  const toggleAll = useCallback(() => {
    if (importing) return;
    setSelection((current) => toggleSelectAll(current, entries.map((e) => e.path)));
  }, [importing, entries]);

  const importSelected = useCallback(async () => {
    if (selection.paths.length === 0) return;
    const destination = await pickFolder(readText(LAST_IMPORT_DEST_KEY) ?? undefined);
    if (!destination) return;
    writeText(LAST_IMPORT_DEST_KEY, destination);
    setImporting(true);
    setDone(false);
    let stopListening: (() => unknown) | null = null;
    try {
      stopListening = await listenImportProgress(setProgress);
      await invoke('copy_media', { sources: selection.paths, destination });
      setDone(true);
    } catch (error) {
      if (String(error) === 'CANCELLED') console.log('Transfer aborted by user.');
      else alert(`Import failed: ${String(error)}`);
    } finally {
      if (stopListening) void stopListening();
      setImporting(false);
      setProgress(null);
    }
  }, [selection.paths]);

  const cancelImport = useCallback(() => {
    invoke('cancel_import').catch((error) => console.error('Failed to cancel import:', error));
  }, []);

  const ejectDrive = useCallback(async () => {
    const drive = driveOf(sourcePath, drivesRef.current);
    if (!drive) return;
    setEjecting(true);
    hideDrive(drive);
    try {
      await invoke('eject_drive', { drivePath: drive });
      setDrives((current) => current.filter((d) => d !== drive));
      clearSource();
      setSelection(EMPTY_SELECTION);
    } catch (error) {
      console.error('Failed to eject:', error);
      alert(`Failed to eject drive. It might be in use by another program.\n\nError: ${String(error)}`);
    } finally {
      setEjecting(false);
    }
  }, [sourcePath, hideDrive, clearSource]);

  return {
    open,
    drives,
    sourcePath,
    entries,
    selection,
    importing,
    progress,
    done,
    drivesLoading,
    ejecting,
    currentDrive,
    atTop,
    openImportPanel,
    closeImportPanel,
    loadDrives,
    browseSource,
    goUpSource,
    toggleImportSelection: toggleRow,
    toggleSelectAll: toggleAll,
    importSelected,
    cancelImport,
    ejectDrive,
  };
}
