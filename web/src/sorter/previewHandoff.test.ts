import { describe, expect, it } from 'vitest';
import { totalRaw, pileSummary } from './counts';
import { initialExposureIndex, nextAfterLeaving, previewSequence } from './previewHandoff';
import { stack, video } from './testing/stacks';

describe('the exposure first shown', () => {
  const bracket = stack(['/s/1.jpg', '/s/2.jpg', '/s/3.jpg'], { primary_path: '/s/2.jpg' });
  it.each([
    { setting: 'dark', stack: bracket, index: 0 },
    { setting: 'bright', stack: bracket, index: 2 },
    { setting: 'medium', stack: bracket, index: 1 },
    { setting: 'medium', stack: { ...bracket, primary_path: '/s/gone.jpg' }, index: 0 },
    { setting: 'bright', stack: video('v.mp4'), index: 0 },
  ] as const)('$setting → $index', ({ setting, stack: shown, index }) => {
    expect(initialExposureIndex(shown, setting)).toBe(index);
  });
});

describe('the preview sequence', () => {
  const a = stack(['/s/a.jpg'], { id: 'a' });
  const folder = stack(['/s/sub'], { id: 'f', asset_type: 'Folder' });
  const b = stack(['/s/b.jpg'], { id: 'b' });
  const m1 = stack(['/s/m1.jpg'], { id: 'm1', room_label: 'Main' });
  const e1 = stack(['/s/e1.jpg'], { id: 'e1', room_label: 'Extras' });
  const m2 = stack(['/o/m2.jpg'], { id: 'm2', room_label: 'Main' });

  it('is the pile for an unsorted stack and the group for a sorted one', () => {
    expect(previewSequence(a, [a, folder, b, m1], [m1, e1, m2]).map((s) => s.id)).toEqual(['a', 'b']);
    expect(previewSequence(m1, [a, m1], [m1, e1, m2]).map((s) => s.id)).toEqual(['m1', 'm2']);
  });

  it.each([
    { leaving: 'a', next: 'b' },
    { leaving: 'c', next: 'a' },
    { leaving: 'x', next: 'a' },
  ])('after $leaving comes $next', ({ leaving, next }) => {
    const seq = ['a', 'b', 'c'].map((id) => stack([`/s/${id}.jpg`], { id }));
    expect(nextAfterLeaving(seq, stack(['/s/x.jpg'], { id: leaving }))?.id).toBe(next);
  });

  it('closes when the stack leaving was the only one', () => {
    expect(nextAfterLeaving([a], a)).toBeNull();
  });
});

describe('counts', () => {
  it('counts raw exposures of brackets in Main and Aerials only', () => {
    const sorted = [
      stack(['1', '2', '3'], { room_label: 'Main' }),
      stack(['1', '2', '3', '4', '5'], { room_label: 'Main' }),
      stack(['1'], { room_label: 'Aerials' }),
      stack(['1', '2'], { room_label: 'Extras' }),
      video('v.mp4', { room_label: 'Main' }),
    ];
    expect(totalRaw(sorted)).toBe(9);
  });

  it.each([
    { items: [], line: ['Empty'] },
    { items: [stack(['/s/a.jpg']), video('v.mp4'), video('w.mp4')], line: ['1 Image', '2 Videos'] },
    { items: [stack(['/s/a'], { asset_type: 'Folder' }), stack(['/s/b'], { asset_type: 'Folder' })], line: ['2 Directories'] },
    { items: [stack(['/s/a.jpg'], { room_label: 'Main' })], line: ['Empty'] },
  ])('the pile reads $line', ({ items, line }) => {
    expect(pileSummary(items)).toEqual(line);
  });
});
