import { describe, expect, it } from 'vitest';
import { edgeSwipeOpens, periodSwipeStep } from './gestures';
import { dragTravel } from './sheet';

describe('swipes', () => {
  it.each([
    [-61, 0, 1],
    [61, 40, -1],
    [-60, 0, 0],
    [-90, 60, 0],
    [-91, 60, 1],
    [10, 200, 0],
  ])('period swipe %i,%i gives %i', (dx, dy, step) => {
    expect(periodSwipeStep(dx, dy)).toBe(step);
  });

  it.each([
    [51, 0, true],
    [50, 0, false],
    [90, 60, false],
    [91, 60, true],
    [-80, 0, false],
  ])('edge swipe %i,%i opens: %s', (dx, dy, opens) => {
    expect(edgeSwipeOpens(dx, dy)).toBe(opens);
  });

  it.each([
    ['down', 5, 120, 120],
    ['down', 0, -40, 0],
    ['left', -90, 10, 90],
    ['left', 30, 0, 0],
  ] as const)('a %s drag of %i,%i moves the panel %i px', (direction, dx, dy, travel) => {
    expect(dragTravel(direction, dx, dy)).toBe(travel);
  });
});
