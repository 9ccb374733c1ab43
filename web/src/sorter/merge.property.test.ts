// Random scans of two folders, merged and interleaved with moves and folder
// changes as the workspace does them: stack ids never repeat and no
// exposure ever sits in two sorted stacks.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { type AssetItem, GROUP_LABELS, UNSORTED } from './assetItem';
import { type MergeMemory, keepFolderItems, mergeScan, regroupCached, updateSortedStacks } from './merge';
import { type SortLists, moveStacks } from './moves';

const FOLDERS = ['/shoot/a', '/shoot/b'];
const FILES = 8;

// One scan: each file is absent (-1) or in the stack numbered by its key; primaryPick chooses each stack's primary.
const scanArb = fc.record({
  keys: fc.array(fc.integer({ min: -1, max: 4 }), { minLength: FILES, maxLength: FILES }),
  primaryPick: fc.nat(),
  timestamp: fc.integer({ min: 0, max: 3 }),
});

const stepArb = fc.oneof(
  fc.record({ kind: fc.constant('scan' as const), scan: scanArb }),
  fc.record({
    kind: fc.constant('move' as const),
    picks: fc.array(fc.nat(), { minLength: 1, maxLength: 3 }),
    group: fc.constantFrom(UNSORTED, ...GROUP_LABELS),
    renumber: fc.boolean(),
  }),
  fc.record({ kind: fc.constant('enter' as const), folder: fc.constantFrom(...FOLDERS) }),
);

let idCounter = 0;

interface Scan {
  keys: number[];
  primaryPick: number;
  timestamp: number;
}

function scannedStacks(folder: string, scan: Scan): AssetItem[] {
  const groups = new Map<number, string[]>();
  scan.keys.forEach((key, i) => {
    if (key < 0) return;
    groups.set(key, [...(groups.get(key) ?? []), `${folder}/f${i}.jpg`]);
  });
  return [...groups.values()].map((exposures) => ({
    id: `scan-${++idCounter}`,
    primary_path: exposures[scan.primaryPick % exposures.length],
    all_exposures: exposures,
    room_label: UNSORTED,
    timestamp: scan.timestamp,
    asset_type: 'Bracket',
    name: exposures[0].split('/').pop() as string,
  }));
}

function assertSound(lists: SortLists): void {
  const ids = (items: readonly AssetItem[]) => items.map((s) => s.id);
  expect(new Set(ids(lists.folderItems)).size).toBe(lists.folderItems.length);
  expect(new Set(ids(lists.sortedStacks)).size).toBe(lists.sortedStacks.length);
  const seen = new Set<string>();
  for (const stack of lists.sortedStacks) {
    expect(stack.room_label).not.toBe(UNSORTED);
    for (const path of stack.all_exposures) {
      expect(seen.has(path)).toBe(false);
      seen.add(path);
    }
  }
}

describe('merging scans with the sorting', () => {
  it('keeps ids unique and every exposure in one sorted stack at most', () => {
    fc.assert(
      fc.property(fc.array(stepArb, { minLength: 1, maxLength: 30 }), (steps) => {
        const memory: MergeMemory = { assignedGroups: new Map(), pendingGroupsByName: new Map() };
        const cache = new Map<string, readonly AssetItem[]>();
        let folder = FOLDERS[0];
        let lists: SortLists = { folderItems: [], sortedStacks: [] };
        for (const step of steps) {
          if (step.kind === 'scan') {
            const result = mergeScan(folder, scannedStacks(folder, step.scan), lists.folderItems, lists.sortedStacks, memory);
            cache.set(folder, result);
            lists = { folderItems: keepFolderItems(lists.folderItems, result), sortedStacks: updateSortedStacks(lists.sortedStacks, result) };
          } else if (step.kind === 'move') {
            const pool = [...lists.folderItems, ...lists.sortedStacks];
            if (pool.length === 0) continue;
            const ids = step.picks.map((p) => pool[p % pool.length].id);
            lists = moveStacks(lists, ids, step.group, step.renumber, memory.assignedGroups);
            cache.set(folder, lists.folderItems);
          } else {
            folder = step.folder;
            const cached = cache.get(folder);
            lists = { folderItems: cached ? regroupCached(cached, memory.assignedGroups) : [], sortedStacks: lists.sortedStacks };
          }
          assertSound(lists);
        }
      }),
      { numRuns: 400 },
    );
  });
});
