import { describe, expect, it } from 'vitest';
import { expectedCounts, storedCount } from './shootKeys';

describe('expected counts', () => {
  it.each<[string, string, { images: number | null; aerials: number | null }]>([
    ['both counts', '<b>Services:</b><br>*Full Shoot: 25*<br>*Aerial Photos 10*', { images: 25, aerials: 10 }],
    ['a count of 0 is none', 'Full Shoot: 0<br>Aerial Curb Appeal Video and Photo: 4', { images: null, aerials: 4 }],
    ['no counts', 'Twilight', { images: null, aerials: null }],
  ])('%s', (_name, description, expected) => {
    expect(expectedCounts(description)).toEqual(expected);
  });

  it.each<[string | null, number | null]>([
    ['25', 25],
    ['0', null],
    ['x', null],
    [null, null],
  ])('a stored %s reads %s', (text, count) => {
    expect(storedCount(text)).toBe(count);
  });
});
