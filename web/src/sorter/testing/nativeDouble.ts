// A stand-in for the sorter's native side in component tests: a folder
// tree in memory whose scans answer fresh ids like the native scan, and
// recorded calls.
import { vi } from 'vitest';
import type { AssetItem } from '../assetItem';

/** Folder path → the stacks a scan finds there (ids are made fresh per scan). */
export const disk = new Map<string, Array<Omit<AssetItem, 'id'>>>();
export const answers = { picked: [] as Array<string | null>, asked: [] as boolean[] };
/** Folder path → a promise the next scans of that folder wait for. */
export const gates = new Map<string, Promise<void>>();
let scanCount = 0;

export function resetNative(): void {
  disk.clear();
  gates.clear();
  answers.picked = [];
  answers.asked = [];
  scanCount = 0;
  for (const fn of [scanDirectory, renameAsset, deleteAsset, pickFolder, askWarning, watchFolder]) fn.mockClear();
  listFolder.mockImplementation(async () => []);
  pathExists.mockImplementation(async () => true);
}

export const invoke = vi.fn(async () => null);
export const scanDirectory = vi.fn(async (folder: string): Promise<AssetItem[]> => {
  await gates.get(folder);
  const found = disk.get(folder);
  if (!found) throw 'Path is not a valid directory';
  return found.map((s) => ({ ...s, all_exposures: [...s.all_exposures], id: `scan-${++scanCount}` }));
});
export const checkTokenExists = vi.fn(async () => false);
export const getVideoServerPort = vi.fn(async () => 4321);
export const getImagePreview = vi.fn(async () => 'data:image/jpeg;base64,AAAA');
export const renameAsset = vi.fn(async (_stack: AssetItem, _names: string[]) => undefined);
export const deleteAsset = vi.fn(async (_stack: AssetItem) => undefined);
export const listFolder = vi.fn(async (_path: string): Promise<Array<{ name: string; isDirectory: boolean }>> => []);
export const pathExists = vi.fn(async (_path: string) => true);
export const joinPath = vi.fn(async (...parts: string[]) => parts.join('/'));
export const parentFolder = vi.fn(async (path: string) => path.slice(0, Math.max(path.lastIndexOf('/'), 1)));
export const documentsFolder = vi.fn(async () => '/home/me/Documents');
export const pickFolder = vi.fn(async () => answers.picked.shift() ?? null);
export const askWarning = vi.fn(async () => answers.asked.shift() ?? false);
export const watchFolder = vi.fn(async () => async () => undefined);
export const readMaintainCurrentDate = vi.fn(async () => true);
export const videoStreamUrl = (port: number, path: string) => `http://127.0.0.1:${port}/stream?path=${encodeURIComponent(path)}`;

/** A stack as a scan of `folder` would list it. */
export function onDisk(folder: string, files: string[], extra: Partial<AssetItem> = {}): Omit<AssetItem, 'id'> {
  const paths = files.map((f) => `${folder}/${f}`);
  return {
    primary_path: paths[0],
    all_exposures: paths,
    room_label: 'Unsorted',
    timestamp: 1,
    asset_type: extra.asset_type ?? 'Bracket',
    name: files[0],
    ...extra,
  };
}
