import { describe, expect, it } from 'vitest';
import { followOffset, pickAxis, swipeOutcome } from './swipe';

const both = { hasPrevious: true, hasNext: true };

describe('swipe axis', () => {
  it.each([
    [8, 0, null],
    [0, -8, null],
    [9, 0, 'horizontal'],
    [-9, 3, 'horizontal'],
    [10, 10, 'horizontal'],
    [4, 9, 'vertical'],
    [-9, -12, 'vertical'],
  ] as const)('a move of (%i, %i) picks %s', (dx, dy, axis) => {
    expect(pickAxis(dx, dy)).toBe(axis);
  });

  it('follows sideways, and downwards only', () => {
    expect(followOffset('horizontal', -30, 12)).toEqual({ x: -30, y: 0 });
    expect(followOffset('vertical', 5, 40)).toEqual({ x: 0, y: 40 });
    expect(followOffset('vertical', 5, -40)).toEqual({ x: 0, y: 0 });
  });
});

describe('swipe outcome', () => {
  it.each([
    ['horizontal', -50, 0, both, 'spring-back'],
    ['horizontal', -51, 0, both, 'next'],
    ['horizontal', 50, 0, both, 'spring-back'],
    ['horizontal', 51, 0, both, 'previous'],
    ['horizontal', -120, 0, { hasPrevious: true, hasNext: false }, 'spring-back'],
    ['horizontal', 120, 0, { hasPrevious: false, hasNext: true }, 'spring-back'],
    ['vertical', 0, 80, both, 'spring-back'],
    ['vertical', 0, 81, both, 'close'],
    ['vertical', 0, -200, both, 'spring-back'],
    // A sideways swipe never closes, a downward one never changes the item.
    ['horizontal', 20, 200, both, 'spring-back'],
    ['vertical', -200, 0, both, 'spring-back'],
    [null, 0, 0, both, 'spring-back'],
  ] as const)('%s move of (%i, %i) with %o: %s', (axis, dx, dy, neighbours, outcome) => {
    expect(swipeOutcome(axis, dx, dy, neighbours)).toBe(outcome);
  });
});
