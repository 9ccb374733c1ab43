// Ticking rows of the import panel's source list: single ticks, shift ranges
// from the last ticked row, and select all. The selection keeps tick order,
// which is the order the files are copied in.

export interface ImportSelection {
  paths: string[];
  /** Index of the last ticked row, the start of a shift range. */
  anchor: number | null;
}

export const EMPTY_SELECTION: ImportSelection = { paths: [], anchor: null };

export function toggleImportSelection(
  selection: ImportSelection,
  entryPaths: readonly string[],
  index: number,
  path: string,
  shift: boolean,
): ImportSelection {
  const adding = !selection.paths.includes(path);
  const targets =
    shift && selection.anchor !== null
      ? entryPaths.slice(Math.min(selection.anchor, index), Math.max(selection.anchor, index) + 1)
      : [path];
  let paths: string[];
  if (adding) {
    paths = [...selection.paths];
    for (const target of targets) if (!paths.includes(target)) paths.push(target);
  } else {
    paths = selection.paths.filter((p) => !targets.includes(p));
  }
  return { paths, anchor: index };
}

export function allSelected(selection: ImportSelection, entryPaths: readonly string[]): boolean {
  return entryPaths.length > 0 && entryPaths.every((path) => selection.paths.includes(path));
}

/** Select all in listing order, or nothing when everything is ticked already. */
export function toggleSelectAll(selection: ImportSelection, entryPaths: readonly string[]): ImportSelection {
  return allSelected(selection, entryPaths) ? { paths: [], anchor: selection.anchor } : { paths: [...entryPaths], anchor: selection.anchor };
}
