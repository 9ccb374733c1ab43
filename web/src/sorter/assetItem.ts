// The stacks of the sorter workspace as the native scan hands them over, the
// room groups they are sorted into, and the path texts the screen reads.

export type AssetType = 'Bracket' | 'Video' | 'Folder';

export interface AssetItem {
  id: string;
  primary_path: string;
  all_exposures: string[];
  room_label: string;
  timestamp: number;
  asset_type: AssetType;
  name: string;
}

export const UNSORTED = 'Unsorted';

export const GROUP_LABELS = ['Main', 'Extras', 'Aerials', 'Videos', 'Aerial Videos', 'Sun Cover', 'Reference'] as const;
export type GroupLabel = (typeof GROUP_LABELS)[number];

/** Groups offered for brackets. */
export const IMAGE_GROUPS: readonly GroupLabel[] = GROUP_LABELS.filter((g) => g !== 'Videos' && g !== 'Aerial Videos');
/** Groups offered for videos. */
export const VIDEO_GROUPS: readonly GroupLabel[] = GROUP_LABELS.filter(
  (g) => g !== 'Main' && g !== 'Aerials' && g !== 'Sun Cover',
);

const VIDEO_EXTENSIONS = new Set(['mp4', 'mov', 'webm', 'ogg']);

/** True when the text after the last "." of the path, lower-cased, names a playable video. */
export function isVideoPath(path: string): boolean {
  const dot = path.lastIndexOf('.');
  return dot >= 0 && VIDEO_EXTENSIONS.has(path.slice(dot + 1).toLowerCase());
}

/** The last part of a path, with slashes or back-slashes as separators. */
export function fileName(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1];
}

/** A file name without its extension (the text before the last "."). */
export function stem(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

export function isSorted(stack: AssetItem): boolean {
  return stack.room_label !== UNSORTED;
}

/** Every path a stack occupies: its primary path and its exposures. */
export function stackPaths(stack: AssetItem): string[] {
  return [stack.primary_path, ...stack.all_exposures];
}

/** Every path and bare file name of these exposures, as the hidden set takes them. */
export function hiddenEntries(paths: readonly string[]): string[] {
  return [...new Set(paths.flatMap((p) => [p, fileName(p)]))];
}

const TEXT_KEYS = ['id', 'primary_path', 'room_label', 'name'] as const;
const ASSET_TYPES: readonly string[] = ['Bracket', 'Video', 'Folder'];

/** Whether a value read back from storage is a whole stack: the seven keys with their types. */
export function isAssetItem(value: unknown): value is AssetItem {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const record = value as Record<string, unknown>;
  if (!TEXT_KEYS.every((key) => typeof record[key] === 'string')) return false;
  if (!Array.isArray(record.all_exposures) || !record.all_exposures.every((p) => typeof p === 'string')) return false;
  if (typeof record.timestamp !== 'number' || !Number.isInteger(record.timestamp) || record.timestamp < 0) return false;
  return typeof record.asset_type === 'string' && ASSET_TYPES.includes(record.asset_type);
}
