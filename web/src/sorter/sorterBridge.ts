// The one place where the import panel, the shoot link and Save & Sort meet
// the page bridge.
import * as bridge from '../bridge';

export interface ImportProgress {
  current_file: string;
  bytes_copied: number;
  total_bytes: number;
  bytes_per_second: number;
}

export interface LocalEntry {
  name: string;
  path: string;
  is_dir: boolean;
  modified_at: number | null;
}

export type Unlisten = bridge.UnlistenFn;

export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return bridge.invoke<T>(cmd, args);
}

export function listenImportProgress(handler: (progress: ImportProgress) => void): Promise<Unlisten> {
  return bridge.listen<ImportProgress>('import_progress', (event) => handler(event.payload));
}

/** The folder picker; null when dismissed. */
export async function pickFolder(defaultPath?: string): Promise<string | null> {
  const picked = await bridge.dialog.open({ directory: true, multiple: false, ...(defaultPath ? { defaultPath } : {}) });
  return typeof picked === 'string' ? picked : null;
}

export function joinPath(...parts: string[]): Promise<string> {
  return bridge.path.join(...parts);
}

/** The entry names of a folder; rejects when it cannot be listed. */
export async function folderNames(path: string): Promise<Set<string>> {
  const entries = await bridge.fs.readDir(path);
  return new Set(entries.map((entry) => entry.name));
}

export async function writeClipboard(text: string): Promise<void> {
  await navigator.clipboard.writeText(text);
}
