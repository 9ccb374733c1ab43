// Names typed for a new folder or a rename: one path component, nothing that
// would move the item elsewhere or nest it.

/** Why `name` cannot name an item in the folder shown, or null when it can. */
export function itemNameProblem(name: string): string | null {
  if (name === '.' || name === '..') return 'A name cannot be "." or "..".';
  if (name.includes('/') || name.includes('\\')) return 'A name cannot contain "/" or "\\".';
  return null;
}

/** Today's date as M-D-YY, the folder names of a shoot day (3-7-25). */
export function todayFolderName(now: Date = new Date()): string {
  return `${now.getMonth() + 1}-${now.getDate()}-${String(now.getFullYear()).slice(-2)}`;
}
