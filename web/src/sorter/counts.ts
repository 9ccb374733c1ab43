// The counts the sorter shows: per group, the raw exposures of the image
// groups that are processed, and what the pile holds.
import { type AssetItem, GROUP_LABELS, UNSORTED } from './assetItem';

/** Stacks per group of the sorted list, in group order, non-empty groups only. */
export function groupCounts(sorted: readonly AssetItem[]): Array<[string, number]> {
  return GROUP_LABELS.map((g): [string, number] => [g, sorted.filter((s) => s.room_label === g).length]).filter(
    ([, n]) => n > 0,
  );
}

/** The exposures of every bracket in "Main" and "Aerials". */
export function totalRaw(sorted: readonly AssetItem[]): number {
  return sorted
    .filter((s) => s.asset_type === 'Bracket' && (s.room_label === 'Main' || s.room_label === 'Aerials'))
    .reduce((sum, s) => sum + s.all_exposures.length, 0);
}

/** The pile's line: unsorted images, videos and directories, or "Empty". */
export function pileSummary(folderItems: readonly AssetItem[]): string[] {
  const unsorted = folderItems.filter((s) => s.room_label === UNSORTED);
  const count = (type: AssetItem['asset_type']) => unsorted.filter((s) => s.asset_type === type).length;
  const images = count('Bracket');
  const videos = count('Video');
  const folders = count('Folder');
  const parts: string[] = [];
  if (images > 0) parts.push(`${images} Image${images === 1 ? '' : 's'}`);
  if (videos > 0) parts.push(`${videos} Video${videos === 1 ? '' : 's'}`);
  if (folders > 0) parts.push(`${folders} ${folders === 1 ? 'Directory' : 'Directories'}`);
  return parts.length > 0 ? parts : ['Empty'];
}
