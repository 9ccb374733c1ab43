// Path texts around a rename or deletion on disk: the names the native
// rename gives the files, the name the next scan gives the renamed stack,
// and the paths of everything inside a renamed or deleted folder.
import { type AssetItem, fileName } from './assetItem';

/** The folder part of a path (empty for a bare name). */
export function parentOf(path: string): string {
  const index = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  if (index < 0) return '';
  return index === 0 ? path.slice(0, 1) : path.slice(0, index);
}

function separatorOf(path: string): string {
  return path.includes('\\') && !path.includes('/') ? '\\' : '/';
}

/** Whether a path is the folder itself or lies anywhere below it. */
export function isWithin(path: string, folder: string): boolean {
  if (path === folder) return true;
  const base = folder.endsWith('/') || folder.endsWith('\\') ? folder : folder + separatorOf(folder);
  return path.startsWith(base);
}

/** The path with the folder prefix `from` replaced by `to`, or unchanged when it lies elsewhere. */
export function movedPath(path: string, from: string, to: string): string {
  return isWithin(path, from) ? to + path.slice(from.length) : path;
}

/** Stem and extension of a name's last component; a name starting with its only "." has no extension. */
function nameParts(name: string): { stem: string; extension: string } {
  const component = fileName(name);
  const dot = component.lastIndexOf('.');
  if (dot <= 0) return { stem: component, extension: '' };
  return { stem: component.slice(0, dot), extension: component.slice(dot + 1) };
}

/** The file name the native rename writes for one file: the new stem, with the new extension or else the old one. */
export function renamedFileName(oldPath: string, newName: string, alwaysDot: boolean): string {
  const fresh = nameParts(newName);
  const extension = fresh.extension || nameParts(oldPath).extension;
  return extension || alwaysDot ? `${fresh.stem}.${extension}` : fresh.stem;
}

/** The new path of every file of a stack after `rename_asset` with these names. */
export function renamedPaths(stack: AssetItem, newNames: readonly string[]): Map<string, string> {
  const folder = parentOf(stack.primary_path);
  const join = (name: string) => (folder === '' ? name : folder.endsWith('/') ? folder + name : `${folder}${separatorOf(stack.primary_path)}${name}`);
  const paths = new Map<string, string>();
  if (stack.asset_type === 'Bracket') {
    stack.all_exposures.forEach((path, i) => paths.set(path, join(renamedFileName(path, newNames[i], true))));
  } else {
    paths.set(stack.primary_path, join(renamedFileName(stack.primary_path, newNames[0], false)));
  }
  return paths;
}

/** The name the next scan gives the renamed stack: a bracket's first new file name in name order, else its new file name. */
export function nameAfterRename(stack: AssetItem, newNames: readonly string[]): string {
  const names = [...renamedPaths(stack, newNames).values()].map(fileName);
  names.sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  return names[0];
}

/** A stack with every path inside `from` moved to `to`. */
export function stackMoved(stack: AssetItem, from: string, to: string): AssetItem {
  const primary = movedPath(stack.primary_path, from, to);
  const exposures = stack.all_exposures.map((p) => movedPath(p, from, to));
  if (primary === stack.primary_path && exposures.every((p, i) => p === stack.all_exposures[i])) return stack;
  return { ...stack, primary_path: primary, all_exposures: exposures };
}
