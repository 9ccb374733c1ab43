// Small stacks for the sorter's logic tests.
import type { AssetItem, AssetType } from '../assetItem';

let counter = 0;

/** A stack of these exposures (the first is primary unless given), unsorted unless a group is given. */
export function stack(exposures: string[], extra: Partial<AssetItem> = {}): AssetItem {
  const type: AssetType = extra.asset_type ?? (/\.(mp4|mov)$/i.test(exposures[0]) ? 'Video' : 'Bracket');
  return {
    id: extra.id ?? `scan-${++counter}`,
    primary_path: extra.primary_path ?? exposures[0],
    all_exposures: exposures,
    room_label: 'Unsorted',
    timestamp: 100,
    asset_type: type,
    name: exposures[0].split('/').pop() as string,
    ...extra,
  };
}

export function video(name: string, extra: Partial<AssetItem> = {}): AssetItem {
  return stack([`/shoot/${name}`], { asset_type: 'Video', id: name, ...extra });
}
