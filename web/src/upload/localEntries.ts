// A local folder as pane entries: the listing, and one status query per entry.
import type { PaneEntry } from '../components/filePaneText';
import { fs, joinLocal } from './native';

export interface LocalEntry extends PaneEntry {
  modified: number;
}

export async function readLocalEntries(folder: string): Promise<LocalEntry[]> {
  const listing = await fs.readDir(folder);
  return Promise.all(
    listing.map(async (item): Promise<LocalEntry> => {
      const entry: LocalEntry = { name: item.name, is_dir: item.isDirectory, size: 0, modified: 0 };
      try {
        const info = await fs.stat(await joinLocal(folder, item.name));
        entry.size = info.size ?? 0;
        entry.modified = info.mtime ? info.mtime.getTime() : 0;
      } catch {
        // An entry whose status cannot be read shows without size and date.
      }
      return entry;
    }),
  );
}
