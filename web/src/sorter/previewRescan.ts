// Which folders the workspace rescans after the previewer wrote or trimmed a file.
import { folderOf } from './annotationGeometry';

export interface WorkspaceFolders {
  currentPath: string | null;
  sourceRoot: string | null;
  /** The workspace's merged scans by folder. */
  folderCache: Map<string, unknown>;
  scanFolder: (folder: string, showBusy: boolean) => void | Promise<void>;
}

function withoutTrailingSeparator(folder: string): string {
  return folder.length > 1 ? folder.replace(/[\\/]+$/, '') : folder;
}

function sameFolder(a: string, b: string): boolean {
  return withoutTrailingSeparator(a) === withoutTrailingSeparator(b);
}

/**
 * After an annotated copy was written: a copy in the folder shown is picked
 * up by a foreground rescan of it. A copy in another folder (a sorted stack
 * from elsewhere) must not swap the pile: that folder's cached scan is
 * dropped so that a visit rescans it, and the folder shown is rescanned.
 */
export function rescanAfterAnnotation(writtenPath: string, folders: WorkspaceFolders): void {
  const shown = folders.currentPath || folders.sourceRoot;
  const written = folderOf(writtenPath) || shown;
  if (!written) return;
  if (shown && !sameFolder(written, shown)) folders.folderCache.delete(written);
  void folders.scanFolder(shown || written, true);
}

/** After a trim: the folder shown is scanned afresh in the background. */
export function rescanAfterTrim(folders: WorkspaceFolders): void {
  const shown = folders.currentPath || folders.sourceRoot;
  if (!shown) return;
  folders.folderCache.delete(shown);
  void folders.scanFolder(shown, false);
}
