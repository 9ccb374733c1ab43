// Which drive a browsed path belongs to, the drive list the import panel
// offers, the parent folder its "Up" button browses, and the auto-browse rule
// that follows drives coming and going.

const SEPARATORS = ['/', '\\'];

/** True when `path` is the drive's root or continues with a separator after it ("/media/CARD2" is not on "/media/CARD"). */
export function liesOnDrive(path: string, drive: string): boolean {
  if (!drive || !path.startsWith(drive)) return false;
  if (path.length === drive.length) return true;
  return SEPARATORS.includes(drive[drive.length - 1]) || SEPARATORS.includes(path[drive.length]);
}

/** The first listed drive that holds `path`. */
export function driveOf(path: string, drives: readonly string[]): string | null {
  if (!path) return null;
  return drives.find((drive) => liesOnDrive(path, drive)) ?? null;
}

/** The drives to offer: never a system root, never one ejected moments ago. */
export function offeredDrives(paths: readonly string[], recentlyEjected: ReadonlySet<string>): string[] {
  return paths.filter((path) => {
    const upper = path.toUpperCase();
    return upper !== 'C:\\' && upper !== '/' && !recentlyEjected.has(path);
  });
}

function withoutTrailingSeparators(path: string): string {
  return path.replace(/[\\/]+$/, '');
}

/** True where "Up" has nowhere to go: a drive's root, a bare drive letter, or "/". */
export function atSourceTop(path: string, drives: readonly string[]): boolean {
  if (path === '/' || /^[A-Za-z]:[\\/]?$/.test(path)) return true;
  const drive = driveOf(path, drives);
  return drive !== null && withoutTrailingSeparators(path) === withoutTrailingSeparators(drive);
}

/** The folder above `path`, in the path's own separator; "/" and "X:\" are kept whole. */
export function folderAbove(path: string): string {
  const separator = path.includes('\\') ? '\\' : '/';
  const parts = path.split(separator).filter((part) => part !== '');
  parts.pop();
  let parent = path.startsWith('/') ? '/' + parts.join('/') : parts.join(separator);
  if (parent === '') parent = '/';
  if (/^[A-Za-z]:$/.test(parent)) parent += '\\';
  return parent;
}

/** What the panel does after the drive list, the source or the open flag changed. */
export type AutoBrowse =
  | { kind: 'none' }
  | { kind: 'browse'; path: string; delayMs: number }
  | { kind: 'clear' };

export interface AutoBrowseInput {
  open: boolean;
  /** Set when the panel opens; cleared once the remembered source has been handled. */
  firstOpen: boolean;
  drives: readonly string[];
  previousDrives: readonly string[];
  sourcePath: string;
  /** The last browsed source folder ("sorter_import_path"), or "". */
  rememberedPath: string;
}

export interface AutoBrowseStep {
  action: AutoBrowse;
  firstOpen: boolean;
}

const NONE: AutoBrowse = { kind: 'none' };

export function autoBrowseStep(input: AutoBrowseInput): AutoBrowseStep {
  const { open, firstOpen, drives, previousDrives, sourcePath, rememberedPath } = input;
  if (!open || drives.length === 0) return { action: NONE, firstOpen };
  if (firstOpen) {
    if (rememberedPath && driveOf(rememberedPath, drives)) {
      return { action: { kind: 'browse', path: rememberedPath, delayMs: 500 }, firstOpen: false };
    }
    return { action: sourcePath ? { kind: 'clear' } : NONE, firstOpen: false };
  }
  const added = drives.find((drive) => !previousDrives.includes(drive));
  if (added !== undefined) {
    const path = rememberedPath && liesOnDrive(rememberedPath, added) ? rememberedPath : added;
    return { action: { kind: 'browse', path, delayMs: 1000 }, firstOpen };
  }
  if (sourcePath && !driveOf(sourcePath, drives)) return { action: { kind: 'clear' }, firstOpen };
  return { action: NONE, firstOpen };
}
