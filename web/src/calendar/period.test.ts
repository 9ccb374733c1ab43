import { describe, expect, it } from 'vitest';
import { formatDateKey } from '../app/week';
import { bookingEvent } from '../booking/fixtures';
import { isAvailabilitySlot, periodDays, shootsByDate } from './period';

const keys = (days: Date[]) => days.map(formatDateKey);

describe('periodDays', () => {
  it.each([
    ['Day', new Date(2025, 2, 5, 15, 30), ['2025-03-05']],
    ['Week from a Wednesday', new Date(2025, 2, 5), ['2025-03-02', '2025-03-08']],
    ['Week from a Saturday', new Date(2025, 2, 8, 23, 59), ['2025-03-02', '2025-03-08']],
    ['Week from a Sunday', new Date(2025, 2, 2), ['2025-03-02', '2025-03-08']],
    ['Week across a year end', new Date(2025, 0, 1), ['2024-12-29', '2025-01-04']],
  ] as const)('%s', (name, reference, expected) => {
    const days = keys(periodDays(reference, name === 'Day' ? 'Day' : 'Week'));
    if (name === 'Day') expect(days).toEqual(expected);
    else expect([days[0], days[6], days.length]).toEqual([...expected, 7]);
  });

  it.each([
    [new Date(2024, 1, 15), 29, '2024-02-01', '2024-02-29'],
    [new Date(2025, 1, 28), 28, '2025-02-01', '2025-02-28'],
    [new Date(2025, 2, 31), 31, '2025-03-01', '2025-03-31'],
  ])('Month of %s has %i days', (reference, count, first, last) => {
    const days = keys(periodDays(reference, 'Month'));
    expect([days.length, days[0], days[days.length - 1]]).toEqual([count, first, last]);
  });
});

describe('availability slots', () => {
  it.each([
    ['Open', true],
    ['  UNAVAILABLE ', true],
    ['Open House Shoot - 4 Elm St', true],
    ['Reopening photos', true],
    ['Full Shoot - John Smith', false],
    ['', false],
  ])('%j is a slot: %s', (summary, slot) => {
    expect(isAvailabilitySlot({ summary })).toBe(slot);
  });

  it('takes a booking carrying the photographer-only block for a shoot whatever its title', () => {
    expect(isAvailabilitySlot({ summary: 'Open House', description: 'x<br><b>PHOTOG ONLY</b><br>' })).toBe(false);
  });

  it('groups the shoots of each day in list order, without slots', () => {
    const events = [
      bookingEvent({ id: 'a', date: '2025-03-03', summary: 'Shoot A' }),
      bookingEvent({ id: 's', date: '2025-03-03', summary: 'Open', description: '' }),
      bookingEvent({ id: 'b', date: '2025-03-04', summary: 'Shoot B' }),
      bookingEvent({ id: 'c', date: '2025-03-03', summary: 'Shoot C' }),
    ];
    const byDate = shootsByDate(events);
    expect(byDate.get('2025-03-03')?.map((e) => e.id)).toEqual(['a', 'c']);
    expect(byDate.get('2025-03-04')?.map((e) => e.id)).toEqual(['b']);
  });
});
