// Video names carry their place in the "Videos" and "Aerial Videos" columns
// as a leading number ("2_walkthrough.mp4"); the commit writes each video
// under that name.
import type { AssetItem } from './assetItem';

const LEADING_NUMBER = /^\d+_/;

/** A name without a leading run of digits and "_". */
export function withoutNumber(name: string): string {
  return name.replace(LEADING_NUMBER, '');
}

export interface Renumbered {
  stacks: AssetItem[];
  /** Stack id → new name, for the stacks whose name changed. */
  renamed: Map<string, string>;
}

/**
 * Numbers the videos of the two video columns in list order, each column
 * from 1. Videos of other groups lose their number, unless
 * `videoColumnsOnly` leaves them alone (a drag reorders only its column).
 */
export function renumberVideos(sorted: readonly AssetItem[], videoColumnsOnly = false): Renumbered {
  const counters: Record<string, number> = { Videos: 1, 'Aerial Videos': 1 };
  const renamed = new Map<string, string>();
  const stacks = sorted.map((stack) => {
    if (stack.asset_type !== 'Video') return stack;
    const base = withoutNumber(stack.name);
    let name: string;
    if (stack.room_label in counters) name = `${counters[stack.room_label]++}_${base}`;
    else if (videoColumnsOnly) return stack;
    else name = base;
    if (name === stack.name) return stack;
    renamed.set(stack.id, name);
    return { ...stack, name };
  });
  return { stacks, renamed };
}

/** The items with the new names of a renumbering applied. */
export function applyNames(items: readonly AssetItem[], renamed: ReadonlyMap<string, string>): AssetItem[] {
  return items.map((item) => {
    const name = renamed.get(item.id);
    return name === undefined || name === item.name ? item : { ...item, name };
  });
}
