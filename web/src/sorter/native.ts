// The one place where the sorter workspace meets the page bridge.
import * as bridge from '../bridge';
import type { AssetItem } from './assetItem';
import type { FolderEntry } from './folderNames';

export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return bridge.invoke<T>(cmd, args);
}

export function scanDirectory(folderPath: string): Promise<AssetItem[]> {
  return bridge.invoke<AssetItem[]>('scan_directory', { folderPath });
}

export function checkTokenExists(): Promise<boolean> {
  return bridge.invoke<boolean>('check_token_exists');
}

export function getVideoServerPort(): Promise<number> {
  return bridge.invoke<number>('get_video_server_port');
}

export function getImagePreview(path: string, highRes: boolean): Promise<string> {
  return bridge.invoke<string>('get_image_preview', { path, highRes });
}

export function renameAsset(stack: AssetItem, newNames: string[]): Promise<void> {
  return bridge.invoke<null>('rename_asset', { stack, newNames }).then(() => undefined);
}

export function deleteAsset(stack: AssetItem): Promise<void> {
  return bridge.invoke<null>('delete_asset', { stack }).then(() => undefined);
}

export async function listFolder(path: string): Promise<FolderEntry[]> {
  const entries = await bridge.fs.readDir(path);
  return entries.map((e) => ({ name: e.name, isDirectory: e.isDirectory }));
}

export const pathExists = (path: string) => bridge.fs.exists(path);
export const joinPath = (...parts: string[]) => bridge.path.join(...parts);
export const parentFolder = (path: string) => bridge.path.dirname(path);
export const documentsFolder = () => bridge.path.documentDir();

/** The folder picker in directory mode; null when dismissed. */
export async function pickFolder(defaultPath?: string): Promise<string | null> {
  const picked = await bridge.dialog.open({ directory: true, multiple: false, defaultPath });
  if (Array.isArray(picked)) return picked[0] ?? null;
  return picked;
}

export function askWarning(message: string, title: string): Promise<boolean> {
  return bridge.dialog.ask(message, { title, kind: 'warning' });
}

/** A recursive watch of a folder, reporting at most every 2,000 ms; resolves to its stop function. */
export function watchFolder(path: string, onChange: () => void): Promise<() => Promise<void>> {
  return bridge.fs.watch(path, onChange, { recursive: true, delayMs: 2000 });
}

/** The "maintainCurrentDate" setting: true unless the store holds false. */
export async function readMaintainCurrentDate(): Promise<boolean> {
  const store = await bridge.store.load('.settings.dat', { autoSave: true, defaults: {} });
  return (await store.get<unknown>('maintainCurrentDate')) !== false;
}

/** The stream address of a local video on the video server. */
export function videoStreamUrl(port: number, path: string): string {
  return `http://127.0.0.1:${port}/stream?path=${encodeURIComponent(path)}`;
}

/** The payload of "import_progress" while copy_media runs. */
export interface ImportProgress {
  current_file: string;
  bytes_copied: number;
  total_bytes: number;
  bytes_per_second: number;
}

/** One entry of list_directory. */
export interface LocalEntry {
  name: string;
  path: string;
  is_dir: boolean;
  modified_at: number | null;
}

export function listenImportProgress(handler: (progress: ImportProgress) => void): Promise<bridge.UnlistenFn> {
  return bridge.listen<ImportProgress>('import_progress', (event) => handler(event.payload));
}

export function writeClipboard(text: string): Promise<void> {
  return navigator.clipboard.writeText(text);
}
