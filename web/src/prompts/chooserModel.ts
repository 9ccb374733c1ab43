// The file chooser's pure logic: paths, listing order, filters and what a
// choice answers, as the native picker would.

export interface ChooserEntry {
  name: string;
  isDirectory: boolean;
}

export interface ChooserFilter {
  name: string;
  extensions: string[];
}

/** `path` without ".", "..", doubled or trailing slashes; always absolute. */
export function normalizePath(path: string): string {
  const parts: string[] = [];
  for (const part of path.split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') parts.pop();
    else parts.push(part);
  }
  return '/' + parts.join('/');
}

export function joinPath(folder: string, name: string): string {
  return normalizePath(name.startsWith('/') ? name : `${folder}/${name}`);
}

export function parentOf(path: string): string {
  const normal = normalizePath(path);
  return normal === '/' ? '/' : normalizePath(normal.slice(0, normal.lastIndexOf('/')) || '/');
}

export function baseName(path: string): string {
  const normal = normalizePath(path);
  return normal === '/' ? '' : normal.slice(normal.lastIndexOf('/') + 1);
}

/** The crumbs of a folder, from "/" down: [{label, path}]. */
export function breadcrumbs(folder: string): Array<{ label: string; path: string }> {
  const crumbs = [{ label: '/', path: '/' }];
  let at = '';
  for (const part of normalizePath(folder).split('/').filter(Boolean)) {
    at += '/' + part;
    crumbs.push({ label: part, path: at });
  }
  return crumbs;
}

/** Whether a file's name fits the filter (no filter, or a "*" extension, admits all). */
export function matchesFilter(name: string, filter: ChooserFilter | null): boolean {
  if (!filter || filter.extensions.length === 0) return true;
  const lower = name.toLowerCase();
  return filter.extensions.some((ext) => ext === '*' || lower.endsWith('.' + ext.toLowerCase()));
}

export interface ListingOptions {
  showHidden: boolean;
  filter: ChooserFilter | null;
  /** Folder choosers list folders only. */
  foldersOnly: boolean;
}

/** What the chooser lists: folders first, then files, each by name; hidden and filtered entries left out. */
export function visibleEntries(entries: ChooserEntry[], options: ListingOptions): ChooserEntry[] {
  const byName = (a: ChooserEntry, b: ChooserEntry) =>
    a.name.localeCompare(b.name, undefined, { numeric: true, sensitivity: 'base' }) || (a.name < b.name ? -1 : 1);
  const shown = entries.filter((e) => options.showHidden || !e.name.startsWith('.'));
  const folders = shown.filter((e) => e.isDirectory).sort(byName);
  const files = options.foldersOnly
    ? []
    : shown.filter((e) => !e.isDirectory && matchesFilter(e.name, options.filter)).sort(byName);
  return [...folders, ...files];
}

/** Where a chooser opens, and what it preselects, from its default path. */
export function startingPoint(
  defaultPath: string | null,
  defaultIsFolder: boolean,
  home: string,
): { folder: string; name: string } {
  if (!defaultPath || !defaultPath.startsWith('/')) return { folder: home, name: defaultPath ?? '' };
  if (defaultIsFolder) return { folder: normalizePath(defaultPath), name: '' };
  return { folder: parentOf(defaultPath), name: baseName(defaultPath) };
}
