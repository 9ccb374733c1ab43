import { describe, expect, it } from 'vitest';
import { formatTimecode } from './timecode';

describe('formatTimecode', () => {
  it.each([
    [0, '00:00.0'],
    [75.36, '01:15.3'],
    [0.3, '00:00.3'],
    [59.99, '00:59.9'],
    [60, '01:00.0'],
    [3599.95, '59:59.9'],
    [6000, '100:00.0'],
    [Number.NaN, '00:00.0'],
    [-4, '00:00.0'],
  ])('%s s reads %s', (seconds, text) => {
    expect(formatTimecode(seconds)).toBe(text);
  });
});
