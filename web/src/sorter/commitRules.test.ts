import { describe, expect, it } from 'vitest';
import type { AssetItem } from './assetItem';
import { exposureFolders, pruneAfterFailedCommit, stepAfterCountCheck, stepAfterExistingMedia } from './commitRules';

function stack(id: string, room_label: string, exposures: string[], primary = exposures[0]): AssetItem {
  return { id, room_label, all_exposures: exposures, primary_path: primary, timestamp: 0, asset_type: 'Bracket', name: id };
}

describe('the confirmations of Save & Sort', () => {
  it.each<[string, Parameters<typeof stepAfterExistingMedia>[0], string, string]>([
    ['20 "Main" stacks against 25 expected images', { mainCount: 20, aerialCount: 0, expectedImages: 25, expectedAerials: null }, 'x', 'countMismatch'],
    ['aerials off', { mainCount: 25, aerialCount: 3, expectedImages: 25, expectedAerials: 10 }, 'x', 'countMismatch'],
    ['no counts known, no notes', { mainCount: 20, aerialCount: 1, expectedImages: null, expectedAerials: null }, '  ', 'missingNotes'],
    ['counts met, notes given', { mainCount: 25, aerialCount: 10, expectedImages: 25, expectedAerials: 10 }, 'Sky', 'commit'],
  ])('%s', (_name, check, notes, step) => {
    expect(stepAfterExistingMedia(check, notes)).toBe(step);
  });

  it('asks for notes after an accepted mismatch', () => {
    expect(stepAfterCountCheck('')).toBe('missingNotes');
    expect(stepAfterCountCheck('Sky')).toBe('commit');
  });
});

describe('exposureFolders', () => {
  it('lists each folder once, with either separator', () => {
    const stacks = [stack('a', 'Main', ['/raw/a1.jpg', '/raw/a2.jpg']), stack('v', 'Videos', ['C:\\raw\\v.mp4']), stack('r', 'Main', ['/r.jpg'])];
    expect(exposureFolders(stacks)).toEqual(['/raw', 'C:\\raw', '/']);
  });
});

describe('pruneAfterFailedCommit', () => {
  const moved = stack('moved', 'Main', ['/raw/m1.jpg', '/raw/m2.jpg']);
  const half = stack('half', 'Extras', ['/raw/h1.jpg', '/raw/h2.jpg', '/raw/h3.jpg'], '/raw/h2.jpg');
  const waiting = stack('waiting', 'Aerials', ['/raw/w1.jpg']);
  const onCard = stack('card', 'Main', ['/media/CARD/c1.jpg']);

  it('drops what moved, keeps what is left, and leaves stacks of an unlistable folder alone', () => {
    const listings = new Map<string, Set<string> | null>([
      ['/raw', new Set(['h1.jpg', 'h3.jpg', 'w1.jpg', 'other.jpg'])],
      ['/media/CARD', null],
    ]);
    const pruned = pruneAfterFailedCommit([moved, half, waiting, onCard], listings);
    expect(pruned.stacks).toEqual([
      { ...half, all_exposures: ['/raw/h1.jpg', '/raw/h3.jpg'], primary_path: '/raw/h1.jpg' },
      waiting,
      onCard,
    ]);
    expect(pruned.removedExposures).toEqual(['/raw/m1.jpg', '/raw/m2.jpg', '/raw/h2.jpg']);
  });

  it('keeps the primary when it is still there, and the same objects when nothing moved', () => {
    const listings = new Map([['/raw', new Set(['h2.jpg', 'h3.jpg', 'w1.jpg'])]]);
    const pruned = pruneAfterFailedCommit([half, waiting], listings);
    expect(pruned.stacks[0]).toMatchObject({ primary_path: '/raw/h2.jpg', all_exposures: ['/raw/h2.jpg', '/raw/h3.jpg'] });
    expect(pruned.stacks[1]).toBe(waiting);
  });
});
