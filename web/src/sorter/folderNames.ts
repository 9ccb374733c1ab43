// Date folders (M-D-YY) below the output base and the numbered shoot
// folders inside them, in the order the selectors list them.

const DATE_FOLDER = /^(\d{1,2})-(\d{1,2})-(\d{2})$/;
const SHOOT_FOLDER = /^(\d+)_/;

export interface FolderEntry {
  name: string;
  isDirectory: boolean;
}

/** The day a date-folder name stands for, as a sortable number, or null when it is not one. */
function dateValue(name: string): number | null {
  const match = DATE_FOLDER.exec(name);
  if (!match) return null;
  return (2000 + Number(match[3])) * 10_000 + Number(match[1]) * 100 + Number(match[2]);
}

/** The date folders among the entries, newest first. */
export function dateFolderNames(entries: readonly FolderEntry[]): string[] {
  return entries
    .filter((e) => e.isDirectory && dateValue(e.name) !== null)
    .map((e) => e.name)
    .sort((a, b) => (dateValue(b) as number) - (dateValue(a) as number));
}

/** The shoot folders among the entries, by their leading number. */
export function shootFolderNames(entries: readonly FolderEntry[]): string[] {
  const number = (name: string) => Number((SHOOT_FOLDER.exec(name) as RegExpExecArray)[1]);
  return entries
    .filter((e) => e.isDirectory && SHOOT_FOLDER.test(e.name))
    .map((e) => e.name)
    .sort((a, b) => number(a) - number(b));
}

/** The stored choice when it is still listed (and the load is not forced), else the first entry. */
export function chooseListed(names: readonly string[], stored: string | null, force: boolean): string {
  if (!force && stored && names.includes(stored)) return stored;
  return names[0] ?? '';
}

/** The local date as four-digit year, two-digit month and day joined by "-". */
export function todayKey(now: Date = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}
