import { describe, expect, it } from 'vitest';
import { bookingEvent } from '../booking/fixtures';
import { childDelays, planCardAnimations } from './cardDiff';

const ev = (id: string, date = '2025-03-03', time = '9:00am') => bookingEvent({ id, date, time });
const list = (n: number, prefix = 'e') => Array.from({ length: n }, (_, i) => ev(`${prefix}${i}`));
const shown = (...dates: string[]) => (date: string) => dates.includes(date);
const week = shown('2025-03-02', '2025-03-03', '2025-03-04', '2025-03-05');

describe('planCardAnimations', () => {
  it.each([
    ['the first load animates nothing', [], list(2), { pending: [], leaving: [], moved: [] }],
    ['one added shoot waits to enter', list(2), [...list(2), ev('new')], { pending: ['new'], leaving: [], moved: [] }],
    ['one removed shoot leaves', list(3), list(2), { pending: [], leaving: ['e2'], moved: [] }],
    [
      'a shoot moved to another shown day leaves first, then enters',
      list(2),
      [ev('e0'), ev('e1', '2025-03-05')],
      { pending: ['e1'], leaving: ['e1'], moved: ['e1'] },
    ],
    [
      'a changed time on the same day leaves and re-enters',
      list(2),
      [ev('e0'), ev('e1', '2025-03-03', '3:00pm')],
      { pending: ['e1'], leaving: ['e1'], moved: ['e1'] },
    ],
    [
      'a shoot moved from a day that is not shown just enters',
      [ev('e0'), ev('e1', '2025-02-20')],
      [ev('e0'), ev('e1', '2025-03-04')],
      { pending: ['e1'], leaving: [], moved: [] },
    ],
    ['three changes in a short list still animate', list(2), [...list(2), ev('x'), ev('y'), ev('z')], { pending: ['x', 'y', 'z'], leaving: [], moved: [] }],
    ['four new cards in a list of twelve do not', list(8), [...list(8), ...list(4, 'n')], { pending: [], leaving: [], moved: [] }],
    ['30 % of a long list still animates', list(20), [...list(20), ...list(6, 'n')], { pending: ['n0', 'n1', 'n2', 'n3', 'n4', 'n5'], leaving: [], moved: [] }],
    ['another period swaps without animation', list(6), list(6, 'w'), { pending: [], leaving: [], moved: [] }],
  ])('%s', (_name, before, after, expected) => {
    const plan = planCardAnimations(before, after, week);
    expect({ pending: plan.pending, leaving: plan.leaving.map((e) => e.id), moved: plan.moved }).toEqual(expected);
  });

  it('keeps the old version of a moved shoot for its leaving card', () => {
    const plan = planCardAnimations(list(2), [ev('e0'), ev('e1', '2025-03-05')], week);
    expect(plan.leaving[0]?.date).toBe('2025-03-03');
  });
});

describe('childDelays', () => {
  it.each([
    [true, 2, [400, 440], 540],
    [false, 2, [340, 380], 480],
    [false, 0, [], 400],
  ])('safety row %s, %i tags', (safety, tags, tagDelays, notes) => {
    const d = childDelays(safety, tags);
    expect([d.title, d.location, d.safety]).toEqual([220, 280, 340]);
    expect(Array.from({ length: tags }, (_, i) => d.tag(i))).toEqual(tagDelays);
    expect(d.notesButton).toBe(notes);
  });
});
