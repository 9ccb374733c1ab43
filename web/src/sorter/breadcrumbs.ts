// The trail from the source root to the folder shown, and the short form of
// long paths in the setup panel.

export interface Crumb {
  name: string;
  path: string;
}

const slashes = (path: string) => path.replace(/\\/g, '/');

/** The crumbs from the source root down to the current folder; none without both. */
export function breadcrumbs(sourceRoot: string | null, currentPath: string | null): Crumb[] {
  if (!sourceRoot || !currentPath) return [];
  const root = slashes(sourceRoot);
  const current = slashes(currentPath);
  const rootParts = root.split('/');
  const crumbs: Crumb[] = [{ name: rootParts[rootParts.length - 1] || 'Library', path: sourceRoot }];
  const prefix = root.endsWith('/') ? root : `${root}/`;
  if (!current.startsWith(prefix)) return crumbs;
  const separator = sourceRoot.includes('\\') ? '\\' : '/';
  let path = sourceRoot;
  for (const part of current.slice(prefix.length).split('/')) {
    if (part === '') continue;
    path = path.endsWith(separator) ? path + part : path + separator + part;
    crumbs.push({ name: part, path });
  }
  return crumbs;
}

const SHOWN_CHARACTERS = 28;

/** The placeholder for no path, a short path whole, else "..." and its last 28 characters. */
export function truncatePath(path: string | null | undefined, placeholder: string): string {
  if (!path) return placeholder;
  if (path.length <= SHOWN_CHARACTERS) return path;
  return `...${path.slice(-SHOWN_CHARACTERS)}`;
}
