import { describe, expect, it } from 'vitest';
import { type CalendarView, fetchPeriod, formatDateKey, initialWeekStart, parseJumpDate, stepPeriod } from './week';

const at = (y: number, m: number, d: number, h = 12, min = 0) => new Date(y, m - 1, d, h, min);

describe('fetch period', () => {
  it.each<{ date: Date; view: CalendarView; start: string; end: string }>([
    { date: at(2025, 3, 31), view: 'Month', start: '2025-03-01', end: '2025-03-31' },
    { date: at(2024, 2, 10), view: 'Month', start: '2024-02-01', end: '2024-02-29' },
    { date: at(2025, 3, 5), view: 'Week', start: '2025-03-02', end: '2025-03-08' },
    { date: at(2025, 3, 5), view: 'Day', start: '2025-03-02', end: '2025-03-08' },
    { date: at(2025, 3, 2, 0, 0), view: 'Week', start: '2025-03-02', end: '2025-03-08' },
    { date: at(2025, 3, 8, 23, 59), view: 'Week', start: '2025-03-02', end: '2025-03-08' },
    { date: at(2025, 1, 1), view: 'Week', start: '2024-12-29', end: '2025-01-04' },
  ])('$view of $date', ({ date, view, start, end }) => {
    expect(fetchPeriod(date, view)).toEqual({ start, end });
  });
});

describe('changeWeek steps', () => {
  it.each<{ from: Date; view: CalendarView; n: number; to: string }>([
    { from: at(2025, 3, 5), view: 'Day', n: 1, to: '2025-03-06' },
    { from: at(2025, 3, 1), view: 'Day', n: -1, to: '2025-02-28' },
    { from: at(2025, 3, 5), view: 'Week', n: -2, to: '2025-02-19' },
    { from: at(2025, 1, 31), view: 'Month', n: 1, to: '2025-02-01' },
    { from: at(2025, 1, 15), view: 'Month', n: -1, to: '2024-12-01' },
  ])('$view by $n from $from', ({ from, view, n, to }) => {
    const result = stepPeriod(from, view, n);
    expect(formatDateKey(result)).toBe(to);
    expect(result).not.toBe(from);
  });
});

describe('saved week start', () => {
  const now = at(2025, 3, 5, 9, 30); // a Wednesday
  it.each([
    { saved: at(2025, 3, 2, 0, 0).toISOString(), kept: true },
    { saved: at(2025, 3, 8, 18, 45).toISOString(), kept: true },
    { saved: at(2025, 3, 1, 23, 59).toISOString(), kept: false },
    { saved: at(2025, 3, 9, 0, 0).toISOString(), kept: false },
    { saved: 'not a date', kept: false },
    { saved: null, kept: false },
  ])('$saved kept: $kept', ({ saved, kept }) => {
    const result = initialWeekStart(saved, now);
    expect(result.getTime()).toBe(kept && saved ? new Date(saved).getTime() : now.getTime());
  });
});

describe('jump to date', () => {
  it('reads YYYY-MM-DD as local midnight and ignores empty values', () => {
    expect(parseJumpDate('2025-07-04')?.getTime()).toBe(new Date(2025, 6, 4).getTime());
    expect(parseJumpDate('')).toBeNull();
  });

  it('pads month and day of date keys', () => {
    expect(formatDateKey(at(2025, 1, 9))).toBe('2025-01-09');
  });
});
