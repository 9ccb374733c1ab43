import { describe, expect, it } from 'vitest';
import type { CalendarEventSummary } from '../booking/bookingText';
import { findShootEvent, localDateKey, parseShootTime, shootDay, todaysShootList } from './shootEvent';

function event(id: string, time: string, summary = 'Full Shoot', extra: Partial<CalendarEventSummary> = {}): CalendarEventSummary {
  return {
    id,
    summary,
    date: '2025-03-07',
    time,
    endTime: '',
    location: '',
    tags: [],
    description: '',
    recurrence: null,
    recurringEventId: null,
    startTimestamp: 0,
    ...extra,
  };
}

describe('parseShootTime', () => {
  it.each<[string, ReturnType<typeof parseShootTime>]>([
    ['1_9am_1_Main_Smith', { hour: 9, minute: 0, pm: false }],
    ['2_930am_123_MainSt_JohnSmith', { hour: 9, minute: 30, pm: false }],
    ['3_1030PM_x', { hour: 10, minute: 30, pm: true }],
    ['4_12pm_x', { hour: 12, minute: 0, pm: true }],
    ['5_12345am_x', { hour: 0, minute: 0, pm: false }],
    ['6_930_x', null],
    ['notes', null],
    ['7_', null],
  ])('%s', (shoot, expected) => {
    expect(parseShootTime(shoot)).toEqual(expected);
  });
});

describe('findShootEvent', () => {
  it('matches hour, minute and half of day, not a nearby time', () => {
    const events = [event('a', '9:03am'), event('b', '9:30 AM'), event('c', '9:30pm'), event('d', '09:00am'), event('e', '10:30pm')];
    expect(findShootEvent(events, '2_930am_123_MainSt_JohnSmith')?.id).toBe('b');
    expect(findShootEvent(events, '1_9am_x')?.id).toBe('d');
    expect(findShootEvent(events, '3_1030pm_x')?.id).toBe('e');
    expect(findShootEvent(events, '3_1130pm_x')).toBeNull();
    expect(findShootEvent(events, 'no-time')).toBeNull();
  });

  it('passes over open and unavailable slots at the same time', () => {
    const events = [event('open', '9:00am', 'Open'), event('off', '9:00am', 'UNAVAILABLE'), event('work', '9:00am', 'Full Shoot - Elm')];
    expect(findShootEvent(events, '1_9am_x')?.id).toBe('work');
    expect(findShootEvent(events.slice(0, 2), '1_9am_x')).toBeNull();
  });

  it('takes a booking carrying the photographer-only block whatever its title', () => {
    const events = [event('slot', '9:00am', 'Open'), event('house', '9:00am', 'Open House', { description: '<b>PHOTOG ONLY</b><br>*' })];
    expect(findShootEvent(events, '1_9am_x')?.id).toBe('house');
  });
});

describe('dates', () => {
  it.each<[string, string | null]>([
    ['3-7-25', '2025-03-07'],
    ['12-31-24', '2024-12-31'],
    ['2025-03-07', null],
    ['3-7-2025', null],
  ])('the date folder %s is the day %s', (folder, day) => {
    expect(shootDay(folder)).toBe(day);
  });

  it('today is the local date', () => {
    expect(localDateKey(new Date(2025, 2, 5, 23, 59))).toBe('2025-03-05');
  });
});

describe('todaysShootList', () => {
  it('orders by date and start time and leaves the slots out', () => {
    const list = todaysShootList([
      event('late', '2:00pm'),
      event('noon', '12:00pm'),
      event('slot', '8:00am', 'Open slot'),
      event('early', '8:30am'),
      event('midnight', '12:15am'),
      event('odd', 'all day'),
      event('house', '9:00am', 'Open House', { description: '<b>PHOTOG ONLY</b>' }),
      event('tomorrow', '7:00am', 'Full Shoot', { date: '2025-03-08' }),
    ]);
    expect(list.map((e) => e.id)).toEqual(['odd', 'midnight', 'early', 'house', 'noon', 'late', 'tomorrow']);
  });
});
