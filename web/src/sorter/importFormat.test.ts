import { describe, expect, it } from 'vitest';
import { formatBytes, formatEta, formatModified, progressPercent } from './importFormat';

describe('import panel texts', () => {
  it.each<[number, string]>([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '1.5 KB'],
    [1_048_576, '1 MB'],
    [1_234_567_890, '1.15 GB'],
    [2 ** 50, '1024 TB'],
  ])('formatBytes(%d) = %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });

  it.each<[number, string]>([
    [0, 'Calculating...'],
    [Number.NaN, 'Calculating...'],
    [Number.POSITIVE_INFINITY, 'Calculating...'],
    [-3, 'Calculating...'],
    [41.2, '42 sec'],
    [59.2, '60 sec'],
    [125, '2m 5s'],
    [60, '1m 0s'],
  ])('formatEta(%d) = %s', (seconds, text) => {
    expect(formatEta(seconds)).toBe(text);
  });

  it('shows "Calculating..." when nothing has been measured yet', () => {
    expect(formatEta((100 - 10) / 0)).toBe('Calculating...');
  });

  it('formats modification times locally and "--" without one', () => {
    expect(formatModified(null)).toBe('--');
    expect(formatModified(0)).toBe('--');
    expect(formatModified(1_700_000_000)).toMatch(/\d{2}:\d{2}/);
  });

  it('keeps a started bar visible', () => {
    expect(progressPercent(0, 100)).toBe(0.5);
    expect(progressPercent(50, 100)).toBe(50);
    expect(progressPercent(0, 0)).toBe(0.5);
  });
});
