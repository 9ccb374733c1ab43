// The file operations of the two panes, one road per side: the local one
// through the file-system plug-in, the remote one through the FTP commands.
import { fs, invoke, joinLocal } from './native';
import { remoteChildPath } from './remotePaths';

export type PaneType = 'local' | 'remote';

/** Where `name` lies in `folder` on that side. */
export async function childPathOn(side: PaneType, folder: string, name: string): Promise<string> {
  return side === 'local' ? joinLocal(folder, name) : remoteChildPath(folder, name);
}

/** Renames or moves an item within its side. */
export async function renameOn(side: PaneType, oldPath: string, newPath: string): Promise<void> {
  if (side === 'local') await fs.rename(oldPath, newPath);
  else await invoke('ftp_rename', { oldPath, newPath });
}

export async function makeFolderOn(side: PaneType, path: string): Promise<void> {
  if (side === 'local') await fs.mkdir(path);
  else await invoke('ftp_make_directory', { path });
}

/** Removes an item, a folder with everything in it. */
export async function deleteOn(side: PaneType, path: string, isDir: boolean): Promise<void> {
  if (side === 'local') await fs.remove(path, { recursive: true });
  else await invoke('ftp_delete', { path, isDir });
}
