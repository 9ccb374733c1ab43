import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ImportProgress, LocalEntry } from './native';

const bridge = vi.hoisted(() => ({ invoke: vi.fn(), listenImportProgress: vi.fn(), pickFolder: vi.fn() }));
vi.mock('./native', () => bridge);

import { IMPORT_PATH_KEY, LAST_IMPORT_DEST_KEY, useMediaImport } from './useMediaImport';

const CARD = '/media/u/CARD';
const entry = (name: string, is_dir = false): LocalEntry => ({ name, path: `${CARD}/DCIM/${name}`, is_dir, modified_at: 1_700_000_000 });

interface World {
  drives: string[];
  listings: Record<string, LocalEntry[] | string>;
  copy?: (sources: string[], destination: string) => Promise<null>;
  eject?: () => Promise<null>;
}
let world: World;
let progressHandler: ((p: ImportProgress) => void) | null;
const stopListening = vi.fn();

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  world = { drives: ['/', 'C:\\', CARD], listings: { [`${CARD}/DCIM`]: [entry('a.jpg'), entry('b.jpg'), entry('c.jpg')], [CARD]: [entry('DCIM', true)] } };
  progressHandler = null;
  for (const fn of Object.values(bridge)) fn.mockReset();
  bridge.invoke.mockImplementation(async (cmd: string, args: Record<string, unknown> = {}) => {
    if (cmd === 'get_connected_drives') return [...world.drives];
    if (cmd === 'list_directory') {
      const listing = world.listings[args.path as string];
      if (typeof listing === 'string') throw listing;
      return listing ?? [];
    }
    if (cmd === 'copy_media') return world.copy ? world.copy(args.sources as string[], args.destination as string) : null;
    if (cmd === 'eject_drive') return world.eject ? world.eject() : null;
    return null;
  });
  bridge.listenImportProgress.mockImplementation(async (handler: (p: ImportProgress) => void) => {
    progressHandler = handler;
    return stopListening;
  });
  bridge.pickFolder.mockResolvedValue('/home/u/Work');
  vi.spyOn(window, 'alert').mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  stopListening.mockReset();
});

const settle = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));

async function openPanel() {
  const view = renderHook(() => useMediaImport());
  act(() => view.result.current.openImportPanel());
  await settle();
  return view;
}

describe('drives and auto-browse', () => {
  it('offers no system root and opens the remembered folder 500 ms after the drives arrive', async () => {
    localStorage.setItem(IMPORT_PATH_KEY, `${CARD}/DCIM`);
    const { result } = await openPanel();
    expect(result.current.drives).toEqual([CARD]);
    expect(result.current.entries).toEqual([]);
    await settle(500);
    expect(result.current.sourcePath).toBe(`${CARD}/DCIM`);
    expect(result.current.entries.map((e) => e.name)).toEqual(['a.jpg', 'b.jpg', 'c.jpg']);
    expect(result.current.currentDrive).toBe(CARD);
  });

  it('browses a drive that appears later at its root, and clears the source when its drive leaves', async () => {
    world.drives = ['/media/u/OTHER'];
    const { result } = await openPanel();
    world.drives = ['/media/u/OTHER', CARD];
    await settle(3000);
    await settle(1000);
    expect(result.current.sourcePath).toBe(CARD);
    world.drives = ['/media/u/OTHER'];
    await settle(3000);
    expect(result.current.sourcePath).toBe('');
    expect(result.current.entries).toEqual([]);
  });

  it('hides a drive whose listing fails for ten seconds', async () => {
    world.listings[CARD] = 'Input/output error (os error 5)';
    const { result } = await openPanel();
    await act(() => result.current.browseSource(CARD));
    expect(result.current.drives).toEqual([]);
    expect(localStorage.getItem(IMPORT_PATH_KEY)).toBeNull();
    await settle(3000);
    expect(result.current.drives).toEqual([]);
    await settle(9000);
    expect(result.current.drives).toEqual([CARD]);
  });

  it('"Up" stops at the drive root', async () => {
    const { result } = await openPanel();
    await act(() => result.current.browseSource(`${CARD}/DCIM`));
    expect(result.current.atTop).toBe(false);
    act(() => result.current.goUpSource());
    await settle();
    expect(result.current.sourcePath).toBe(CARD);
    expect(result.current.atTop).toBe(true);
  });
});

describe('copying', () => {
  async function browsed() {
    const view = await openPanel();
    await act(() => view.result.current.browseSource(`${CARD}/DCIM`));
    return view;
  }

  it('copies the ticks in tick order to the chosen folder, with progress, and remembers the folder', async () => {
    let finish!: () => void;
    world.copy = () => new Promise((resolve) => (finish = () => resolve(null)));
    const { result } = await browsed();
    act(() => result.current.toggleImportSelection(2, `${CARD}/DCIM/c.jpg`, false));
    act(() => result.current.toggleImportSelection(0, `${CARD}/DCIM/a.jpg`, false));
    let copy!: Promise<void>;
    act(() => {
      copy = result.current.importSelected();
    });
    await settle();
    expect(result.current.importing).toBe(true);
    expect(bridge.invoke).toHaveBeenCalledWith('copy_media', { sources: [`${CARD}/DCIM/c.jpg`, `${CARD}/DCIM/a.jpg`], destination: '/home/u/Work' });
    act(() => progressHandler?.({ current_file: 'c.jpg', bytes_copied: 10, total_bytes: 20, bytes_per_second: 5 }));
    expect(result.current.progress?.current_file).toBe('c.jpg');
    finish();
    await act(() => copy);
    expect(result.current).toMatchObject({ importing: false, done: true, progress: null });
    expect(result.current.selection.paths).toHaveLength(2);
    expect(stopListening).toHaveBeenCalled();
    expect(localStorage.getItem(LAST_IMPORT_DEST_KEY)).toBe('/home/u/Work');
  });

  it.each<[string, string, string | null]>([
    ['a cancel shows nothing', 'CANCELLED', null],
    ['a failure shows the native text', 'No space left on device (os error 28)', 'Import failed: No space left on device (os error 28)'],
  ])('%s', async (_name, failure, alerted) => {
    world.copy = () => Promise.reject(failure);
    const { result } = await browsed();
    act(() => result.current.toggleImportSelection(0, `${CARD}/DCIM/a.jpg`, false));
    await act(() => result.current.importSelected());
    expect(result.current).toMatchObject({ importing: false, done: false });
    expect(result.current.selection.paths).toEqual([`${CARD}/DCIM/a.jpg`]);
    if (alerted) expect(window.alert).toHaveBeenCalledWith(alerted);
    else expect(window.alert).not.toHaveBeenCalled();
  });

  it('starts nothing when the folder dialog is dismissed', async () => {
    bridge.pickFolder.mockResolvedValue(null);
    const { result } = await browsed();
    act(() => result.current.toggleImportSelection(0, `${CARD}/DCIM/a.jpg`, false));
    await act(() => result.current.importSelected());
    expect(bridge.invoke).not.toHaveBeenCalledWith('copy_media', expect.anything());
    expect(localStorage.getItem(LAST_IMPORT_DEST_KEY)).toBeNull();
  });
});

describe('ejecting', () => {
  it('ejects the drive of the source and clears the browser', async () => {
    const { result } = await openPanel();
    await act(() => result.current.browseSource(`${CARD}/DCIM`));
    await act(() => result.current.ejectDrive());
    expect(bridge.invoke).toHaveBeenCalledWith('eject_drive', { drivePath: CARD });
    expect(result.current).toMatchObject({ drives: [], sourcePath: '', entries: [], ejecting: false });
  });

  it('tells why an ejection failed and keeps the drive out of the next poll', async () => {
    world.eject = () => Promise.reject('Error unmounting /dev/sdb1: target is busy');
    const { result } = await openPanel();
    await act(() => result.current.browseSource(`${CARD}/DCIM`));
    await act(() => result.current.ejectDrive());
    expect(window.alert).toHaveBeenCalledWith(
      'Failed to eject drive. It might be in use by another program.\n\nError: Error unmounting /dev/sdb1: target is busy',
    );
    expect(result.current.drives).toEqual([CARD]);
    await settle(3000);
    expect(result.current.drives).toEqual([]);
  });
});
