import { describe, expect, it } from 'vitest';
import { currentPayRange, firstOfMonthText, payWeekStart, previousPayRange } from './payWeek';

describe('pay week', () => {
  it.each([
    ['2024-06-05', '2024-05-31'],
    ['2024-06-07', '2024-06-07'],
    ['2024-06-08', '2024-06-07'],
    ['2024-06-13', '2024-06-07'],
    ['2024-03-01', '2024-03-01'],
  ])('starts the week of %s on %s', (date, friday) => {
    expect(payWeekStart(date)).toBe(friday);
  });

  it.each([
    // A Wednesday: the last Friday to the coming Thursday.
    [new Date(2024, 5, 5, 15), { start: '2024-05-31', end: '2024-06-06' }, { start: '2024-05-24', end: '2024-05-30' }],
    // A Friday starts its own week.
    [new Date(2024, 5, 7, 0, 5), { start: '2024-06-07', end: '2024-06-13' }, { start: '2024-05-31', end: '2024-06-06' }],
    // The small hours after the spring and autumn clock changes.
    [new Date(2024, 2, 10, 3, 30), { start: '2024-03-08', end: '2024-03-14' }, { start: '2024-03-01', end: '2024-03-07' }],
    [new Date(2024, 10, 3, 1, 30), { start: '2024-11-01', end: '2024-11-07' }, { start: '2024-10-25', end: '2024-10-31' }],
    [new Date(2024, 2, 14, 23, 59), { start: '2024-03-08', end: '2024-03-14' }, { start: '2024-03-01', end: '2024-03-07' }],
  ])('gives the current and previous weeks of %s', (now, current, previous) => {
    expect(currentPayRange(now)).toEqual(current);
    expect(previousPayRange(now)).toEqual(previous);
  });

  it('starts the default range on the 1st of the local month', () => {
    expect(firstOfMonthText(new Date(2024, 5, 30, 23, 30))).toBe('2024-06-01');
  });
});
