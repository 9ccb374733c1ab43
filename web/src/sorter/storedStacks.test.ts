import { describe, expect, it } from 'vitest';
import { groupsOfStacks, initialSortedStacks, parseStoredStacks } from './storedStacks';
import { stack } from './testing/stacks';

const main = stack(['/s/a.jpg', '/s/b.jpg'], { id: 'm', room_label: 'Main' });
const unsorted = stack(['/s/c.jpg'], { id: 'u' });
const folder = stack(['/s/sub'], { id: 'f', asset_type: 'Folder', room_label: 'Extras' });

describe('parseStoredStacks', () => {
  it.each([
    { case: 'absent', text: null, result: null },
    { case: 'not JSON', text: '{"oops', result: null },
    { case: 'an object', text: '{"id":"x"}', result: null },
    { case: 'a number', text: '42', result: null },
    { case: 'an empty array', text: '[]', result: [] },
  ])('$case counts as $result', ({ text, result }) => {
    expect(parseStoredStacks(text)).toEqual(result);
  });

  it('drops elements without the seven keys of the right types', () => {
    const broken = [
      null,
      'text',
      { ...main, id: 7 },
      { ...main, all_exposures: ['/a', 3] },
      { ...main, all_exposures: '/a' },
      { ...main, timestamp: '100' },
      { ...main, timestamp: 1.5 },
      { ...main, asset_type: 'bracket' },
      (({ name: _name, ...rest }) => rest)(main),
    ];
    expect(parseStoredStacks(JSON.stringify([...broken, main, { ...main, extra: true }]))).toEqual([main, { ...main, extra: true }]);
  });
});

describe('initialSortedStacks', () => {
  it.each([
    { case: 'the current key wins', current: [main], legacy: [unsorted], result: [main] },
    { case: 'an empty current key still wins', current: [], legacy: [main], result: [] },
    { case: 'the older key without unsorted and folder entries', current: null, legacy: [main, unsorted, folder], result: [main] },
    { case: 'nothing stored', current: null, legacy: null, result: [] },
  ])('$case', ({ current, legacy, result }) => {
    const text = (v: unknown) => (v === null ? null : JSON.stringify(v));
    expect(initialSortedStacks(text(current), text(legacy))).toEqual(result);
  });

  it('falls back to the older key when the current one is corrupt', () => {
    expect(initialSortedStacks('not json', JSON.stringify([main]))).toEqual([main]);
  });

  it('enters every exposure with its group', () => {
    expect([...groupsOfStacks([main])]).toEqual([
      ['/s/a.jpg', 'Main'],
      ['/s/b.jpg', 'Main'],
    ]);
  });
});
