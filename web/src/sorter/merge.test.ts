import { describe, expect, it } from 'vitest';
import type { AssetItem } from './assetItem';
import { type MergeMemory, keepFolderItems, mergeScan, pendingKey, regroupCached, updateSortedStacks, withoutHidden } from './merge';
import { stack } from './testing/stacks';

const F = '/shoot';
const memory = (assigned: Record<string, string> = {}, pending: Record<string, string> = {}): MergeMemory => ({
  assignedGroups: new Map(Object.entries(assigned)),
  pendingGroupsByName: new Map(Object.entries(pending)),
});

describe('mergeScan ids', () => {
  const a = `${F}/a.jpg`;
  const b = `${F}/b.jpg`;
  const c = `${F}/c.jpg`;
  const d = `${F}/d.jpg`;

  it.each([
    {
      case: 'same primary path keeps the id',
      previous: [stack([a, b], { id: 'old', primary_path: b })],
      scanned: [stack([a, b], { id: 'new', primary_path: b })],
      ids: ['old'],
    },
    {
      case: 'a shared exposure keeps the id when the primary moved',
      previous: [stack([a, b], { id: 'old', primary_path: b })],
      scanned: [stack([a, b, c], { id: 'new', primary_path: c })],
      ids: ['old'],
    },
    {
      case: 'a split bracket gives the old id to the stack with its primary path only',
      previous: [stack([a, b, c, d], { id: 'old', primary_path: c })],
      scanned: [stack([a, b], { id: 'n1' }), stack([c, d], { id: 'n2', primary_path: c })],
      ids: ['n1', 'old'],
    },
    {
      case: 'a split bracket without its primary path gives the id to the first stack in result order',
      previous: [stack([a, b, c, d], { id: 'old', primary_path: `${F}/gone.jpg` })],
      scanned: [stack([c, d], { id: 'n1' }), stack([a, b], { id: 'n2' })],
      ids: ['old', 'n2'],
    },
    {
      case: 'two old stacks merged into one: the new stack takes one id',
      previous: [stack([a, b], { id: 'o1', primary_path: b }), stack([c], { id: 'o2' })],
      scanned: [stack([a, b, c], { id: 'n1', primary_path: b })],
      ids: ['o1'],
    },
    {
      case: 'unrelated stacks keep their scan ids',
      previous: [stack([a], { id: 'o1' })],
      scanned: [stack([d], { id: 'n1' })],
      ids: ['n1'],
    },
  ])('$case', ({ previous, scanned, ids }) => {
    const merged = mergeScan(F, scanned, previous, [], memory());
    expect(merged.map((s) => s.id)).toEqual(ids);
  });

  it('takes the id of a sorted stack of the same files when the folder has no previous items', () => {
    const sorted = [stack([a, b], { id: 'sorted-1', room_label: 'Main' })];
    const merged = mergeScan(F, [stack([a, b], { id: 'fresh' })], [], sorted, memory({ [a]: 'Main', [b]: 'Main' }));
    expect(merged[0]).toMatchObject({ id: 'sorted-1', room_label: 'Main' });
  });
});

describe('mergeScan groups', () => {
  const clip = `${F}/2_clip.mp4`;

  it.each<{ case: string; assigned: Record<string, string>; group: string }>([
    { case: 'from the primary path', assigned: { [`${F}/b.jpg`]: 'Aerials' }, group: 'Aerials' },
    { case: 'from the first assigned exposure', assigned: { [`${F}/c.jpg`]: 'Extras', [`${F}/a.jpg`]: 'Main' }, group: 'Main' },
    { case: 'none: the scan says Unsorted', assigned: {}, group: 'Unsorted' },
  ])('$case', ({ assigned, group }) => {
    const scanned = [stack([`${F}/a.jpg`, `${F}/b.jpg`, `${F}/c.jpg`], { primary_path: `${F}/b.jpg` })];
    expect(mergeScan(F, scanned, [], [], memory(assigned))[0].room_label).toBe(group);
  });

  it('keeps the sorted name of a stack with a group (a renumbered video)', () => {
    const sorted = [stack([clip], { primary_path: clip, name: '2_clip.mp4', room_label: 'Videos' })];
    const scanned = [stack([clip], { name: 'clip.mp4' })];
    expect(mergeScan(F, scanned, [], sorted, memory({ [clip]: 'Videos' }))[0].name).toBe('2_clip.mp4');
  });

  it('gives a renamed stack its pending group in its own folder only, once', () => {
    const mem = memory({}, { [pendingKey(F, 'kitchen.jpg')]: 'Main', [pendingKey('/other', 'porch.jpg')]: 'Extras' });
    const scanned = [stack([`${F}/kitchen.jpg`, `${F}/kitchen-2.jpg`]), stack([`${F}/porch.jpg`])];
    const merged = mergeScan(F, scanned, [], [], mem);
    expect(merged.map((s) => s.room_label)).toEqual(['Main', 'Unsorted']);
    expect(mem.assignedGroups.get(`${F}/kitchen-2.jpg`)).toBe('Main');
    expect([...mem.pendingGroupsByName.keys()]).toEqual([pendingKey('/other', 'porch.jpg')]);
  });
});

describe('updateSortedStacks', () => {
  const kept = stack(['/x/a.jpg'], { id: 'k', room_label: 'Main' });

  it('replaces a sorted stack whose exposures changed, in its group and place', () => {
    const before = stack(['/s/a.jpg', '/s/b.jpg', '/s/c.jpg'], { id: 's1', room_label: 'Aerials' });
    const after = stack(['/s/a.jpg', '/s/b.jpg'], { id: 's1', room_label: 'Aerials' });
    const next = updateSortedStacks([before, kept], [after]);
    expect(next.map((s) => [s.id, s.all_exposures.length, s.room_label])).toEqual([
      ['s1', 2, 'Aerials'],
      ['k', 1, 'Main'],
    ]);
  });

  it('replaces a sorted stack whose timestamp changed', () => {
    const before = stack(['/s/a.jpg'], { id: 's1', room_label: 'Main', timestamp: 1 });
    expect(updateSortedStacks([before], [{ ...before, timestamp: 2 }])[0].timestamp).toBe(2);
  });

  it('drops a sorted stack whose files now belong to another stack', () => {
    const swallowed = stack(['/s/c.jpg'], { id: 's2', room_label: 'Main' });
    const grown = stack(['/s/a.jpg', '/s/b.jpg', '/s/c.jpg'], { id: 's1', room_label: 'Main' });
    expect(updateSortedStacks([swallowed], [grown]).map((s) => s.id)).toEqual(['s1']);
  });

  it('appends result stacks with a group, and keeps the same list when nothing changed', () => {
    const fresh = stack(['/s/n.jpg'], { id: 'n', room_label: 'Extras' });
    const unsorted = stack(['/s/u.jpg'], { id: 'u' });
    expect(updateSortedStacks([kept], [fresh, unsorted]).map((s) => s.id)).toEqual(['k', 'n']);
    const list = [kept];
    expect(updateSortedStacks(list, [kept, unsorted])).toBe(list);
  });
});

describe('keepFolderItems', () => {
  const a = stack(['/s/a.jpg'], { id: 'a' });
  const b = stack(['/s/b.jpg', '/s/c.jpg'], { id: 'b' });
  const same = (list: AssetItem[]) => list.map((s) => ({ ...s }));

  it.each([
    { case: 'nothing shown changed', next: same([a, b]), kept: true },
    { case: 'a group changed', next: [a, { ...b, room_label: 'Main' }], kept: false },
    { case: 'a name changed', next: [a, { ...b, name: 'x.jpg' }], kept: false },
    { case: 'an exposure was replaced', next: [a, { ...b, all_exposures: ['/s/b.jpg', '/s/d.jpg'] }], kept: false },
    { case: 'a stack is new', next: [a, b, stack(['/s/e.jpg'])], kept: false },
  ])('$case', ({ next, kept }) => {
    const previous = [a, b];
    expect(keepFolderItems(previous, next) === previous).toBe(kept);
  });
});

describe('withoutHidden and regroupCached', () => {
  it('drops stacks whose primary path, an exposure or its bare file name is hidden', () => {
    const scanned = [stack(['/s/a.jpg']), stack(['/s/b.jpg', '/s/c.jpg']), stack(['/t/d.jpg']), stack(['/s/e.jpg'])];
    const left = withoutHidden(scanned, new Set(['/s/a.jpg', 'c.jpg', 'd.jpg']));
    expect(left.map((s) => s.primary_path)).toEqual(['/s/e.jpg']);
  });

  it('reads the groups of a cached folder again', () => {
    const cached = [stack(['/s/a.jpg'], { room_label: 'Main' }), stack(['/s/b.jpg'])];
    const regrouped = regroupCached(cached, new Map([['/s/b.jpg', 'Extras']]));
    expect(regrouped.map((s) => s.room_label)).toEqual(['Unsorted', 'Extras']);
  });
});
