// Release-notes search: which entries are listed and how matches are marked.

export interface ChangelogEntry {
  version: string;
  content: string;
}

export function filterChangelogs(logs: ChangelogEntry[], search: string): ChangelogEntry[] {
  const needle = search.toLowerCase();
  return logs.filter((log) => log.version.toLowerCase().includes(needle) || log.content.toLowerCase().includes(needle));
}

/** The entries expanded after a change of the list or the search text. */
export function expandedFor(logs: ChangelogEntry[], search: string): Set<string> {
  if (search.trim() === '') return new Set(logs.length > 0 ? [logs[0].version] : []);
  return new Set(filterChangelogs(logs, search).map((log) => log.version));
}

export interface TextPiece {
  text: string;
  match: boolean;
}

function escapePattern(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/** Splits text around every literal, case-blind occurrence of the search text. */
export function highlightPieces(text: string, search: string): TextPiece[] {
  if (search.trim() === '') return [{ text, match: false }];
  const pattern = new RegExp(`(${escapePattern(search)})`, 'gi');
  // split with one capture group puts the matches at the odd places.
  return text
    .split(pattern)
    .map((piece, index) => ({ text: piece, match: index % 2 === 1 }))
    .filter((piece) => piece.text !== '');
}
