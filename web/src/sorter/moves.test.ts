import { describe, expect, it } from 'vitest';
import { GROUP_LABELS, IMAGE_GROUPS, VIDEO_GROUPS } from './assetItem';
import { type SortLists, moveStacks, moveToOffer, reorderSorted, resetLists, withoutExposures } from './moves';
import { renumberVideos, withoutNumber } from './renumber';
import { stack, video } from './testing/stacks';

const names = (lists: SortLists) => lists.sortedStacks.map((s) => `${s.room_label}:${s.name}`);

function pileOf(...items: ReturnType<typeof stack>[]): SortLists {
  return { folderItems: items, sortedStacks: [] };
}

describe('renumbering', () => {
  it.each([
    { name: '12_clip.mp4', base: 'clip.mp4' },
    { name: 'clip_12.mp4', base: 'clip_12.mp4' },
    { name: '3_4_x.mov', base: '4_x.mov' },
    { name: '_x.mp4', base: '_x.mp4' },
  ])('$name loses its number as $base', ({ name, base }) => {
    expect(withoutNumber(name)).toBe(base);
  });

  it('numbers each video column on its own and strips videos elsewhere; brackets are untouched', () => {
    const list = [
      video('a.mp4', { room_label: 'Videos' }),
      video('9_b.mp4', { room_label: 'Aerial Videos' }),
      video('5_c.mp4', { room_label: 'Extras' }),
      stack(['/s/1_room.jpg'], { room_label: 'Main' }),
      video('d.mp4', { room_label: 'Videos' }),
    ];
    const { stacks, renamed } = renumberVideos(list);
    expect(stacks.map((s) => s.name)).toEqual(['1_a.mp4', '1_b.mp4', 'c.mp4', '1_room.jpg', '2_d.mp4']);
    expect(renamed.size).toBe(4);
  });
});

describe('moveStacks', () => {
  it('renumbers videos as they arrive and leave', () => {
    const assigned = new Map<string, string>();
    let lists = pileOf(video('a.mp4'), video('b.mp4'));
    lists = moveStacks(lists, ['a.mp4'], 'Videos', true, assigned);
    lists = moveStacks(lists, ['b.mp4'], 'Videos', true, assigned);
    expect(names(lists)).toEqual(['Videos:1_a.mp4', 'Videos:2_b.mp4']);
    lists = moveStacks(lists, ['a.mp4'], 'Unsorted', true, assigned);
    expect(names(lists)).toEqual(['Videos:1_b.mp4']);
    expect(lists.folderItems.map((s) => `${s.room_label}:${s.name}`)).toEqual(['Unsorted:a.mp4', 'Videos:1_b.mp4']);
    expect([...assigned]).toEqual([['/shoot/b.mp4', 'Videos']]);
  });

  it.each([
    { case: 'renumbering on: a video into Extras loses its number', renumber: true, group: 'Extras', name: 'c.mov' },
    { case: 'renumbering off: a video keeps its number in a group', renumber: false, group: 'Videos', name: '3_c.mov' },
    { case: 'renumbering off: back in the pile it loses its number', renumber: false, group: 'Unsorted', name: 'c.mov' },
  ])('$case', ({ renumber, group, name }) => {
    const moved = moveStacks(pileOf(video('3_c.mov', { room_label: 'Videos' })), ['3_c.mov'], group, renumber, new Map());
    expect(moved.moved[0].name).toBe(name);
  });

  it('replaces a stack already sorted in place and appends new ones in selection order', () => {
    const a = stack(['/s/a.jpg'], { id: 'a', room_label: 'Main' });
    const b = stack(['/s/b.jpg'], { id: 'b' });
    const c = stack(['/s/c.jpg'], { id: 'c' });
    const lists = { folderItems: [a, b, c], sortedStacks: [a] };
    const moved = moveStacks(lists, ['c', 'a', 'b'], 'Extras', false, new Map());
    expect(moved.sortedStacks.map((s) => `${s.id}:${s.room_label}`)).toEqual(['a:Extras', 'c:Extras', 'b:Extras']);
  });

  it('skips folders, unknown ids and repeated ids', () => {
    const folder = stack(['/s/sub'], { id: 'f', asset_type: 'Folder' });
    const a = stack(['/s/a.jpg'], { id: 'a' });
    const moved = moveStacks(pileOf(folder, a), ['f', 'nope', 'a', 'a'], 'Main', false, new Map());
    expect(moved.sortedStacks.map((s) => s.id)).toEqual(['a']);
  });

  it('moves a sorted stack of another folder that the pile does not hold', () => {
    const elsewhere = stack(['/other/x.jpg'], { id: 'x', room_label: 'Main' });
    const moved = moveStacks({ folderItems: [], sortedStacks: [elsewhere] }, ['x'], 'Reference', false, new Map());
    expect(moved.sortedStacks[0].room_label).toBe('Reference');
  });
});

describe('the "Move to:" offer', () => {
  const b1 = stack(['/s/a.jpg'], { id: 'b1' });
  const b2 = stack(['/s/b.jpg'], { id: 'b2' });
  const v = video('v.mp4');
  const lists = pileOf(b1, b2, v);
  it.each([
    { case: 'two brackets and a video', ids: ['b1', 'b2', 'v.mp4'], offer: GROUP_LABELS },
    { case: 'two brackets', ids: ['b1', 'b2'], offer: IMAGE_GROUPS },
    { case: 'a video', ids: ['v.mp4'], offer: VIDEO_GROUPS },
    { case: 'nothing found', ids: ['gone'], offer: GROUP_LABELS },
  ])('$case', ({ ids, offer }) => {
    expect(moveToOffer(lists, ids)).toEqual(offer);
  });
});

describe('reorderSorted', () => {
  const x = video('2_x.mp4', { room_label: 'Videos' });
  const y = video('1_y.mp4', { room_label: 'Videos' });
  const aerial = video('1_z.mp4', { room_label: 'Aerial Videos' });
  const lists = { folderItems: [y, x, aerial], sortedStacks: [y, x, aerial] };

  it('moves the dragged card to the target and renumbers its column', () => {
    const next = reorderSorted(lists, x.id, y.id, true);
    expect(next && names(next)).toEqual(['Videos:1_x.mp4', 'Videos:2_y.mp4', 'Aerial Videos:1_z.mp4']);
    expect(next?.folderItems.map((s) => s.name)).toEqual(['2_y.mp4', '1_x.mp4', '1_z.mp4']);
  });

  it.each([
    { case: 'onto a card of another group', over: aerial.id },
    { case: 'onto itself', over: x.id },
    { case: 'onto nothing', over: null },
  ])('changes nothing $case', ({ over }) => {
    expect(reorderSorted(lists, x.id, over, true)).toBeNull();
  });

  it('keeps names without renumbering', () => {
    expect(names(reorderSorted(lists, x.id, y.id, false) as SortLists)).toEqual(['Videos:2_x.mp4', 'Videos:1_y.mp4', 'Aerial Videos:1_z.mp4']);
  });
});

describe('reset and exposure deletion', () => {
  it('puts the sorted stacks of the folder back, videos without numbers, and forgets every group', () => {
    const v = video('1_v.mp4', { room_label: 'Videos' });
    const b = stack(['/s/b.jpg'], { id: 'b', room_label: 'Main' });
    const other = stack(['/o/c.jpg'], { id: 'c', room_label: 'Main' });
    const assigned = new Map([
      ['/shoot/1_v.mp4', 'Videos'],
      ['/s/b.jpg', 'Main'],
      ['/o/c.jpg', 'Main'],
    ]);
    const reset = resetLists({ folderItems: [v, b], sortedStacks: [v, b, other] }, assigned);
    expect(reset.folderItems.map((s) => `${s.room_label}:${s.name}`)).toEqual(['Unsorted:v.mp4', 'Unsorted:b.jpg']);
    expect(reset.sortedStacks).toEqual([]);
    expect(assigned.size).toBe(0);
  });

  it.each([
    { case: 'the primary among the deleted: the first remaining becomes primary', chosen: ['/s/2.jpg', '/s/3.jpg'], primary: '/s/1.jpg', left: 3 },
    { case: 'the primary kept', chosen: ['/s/1.jpg', '/s/5.jpg'], primary: '/s/2.jpg', left: 3 },
    { case: 'all deleted', chosen: ['/s/1.jpg', '/s/2.jpg', '/s/3.jpg', '/s/4.jpg', '/s/5.jpg'], primary: null, left: 0 },
  ])('$case', ({ chosen, primary, left }) => {
    const five = stack(['/s/1.jpg', '/s/2.jpg', '/s/3.jpg', '/s/4.jpg', '/s/5.jpg'], { primary_path: '/s/2.jpg' });
    const next = withoutExposures(five, new Set(chosen));
    expect(next?.primary_path ?? null).toBe(primary);
    expect(next?.all_exposures.length ?? 0).toBe(left);
  });
});
