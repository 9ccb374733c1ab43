// The texts a file pane derives from its entries.

export interface PaneEntry {
  name: string;
  is_dir: boolean;
  size: number;
  modified?: number;
}

/** "1 file and 2 directories", "0 files and 1 directory". */
export function paneSummary(entries: readonly PaneEntry[]): string {
  const folders = entries.filter((entry) => entry.is_dir).length;
  const files = entries.length - folders;
  return `${files} file${files === 1 ? '' : 's'} and ${folders} director${folders === 1 ? 'y' : 'ies'}`;
}

/** A remote file's size: kibibytes with one decimal ("1.5 KB"). */
export function sizeInKb(bytes: number): string {
  return `${(bytes / 1024).toFixed(1)} KB`;
}
