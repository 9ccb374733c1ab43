import { describe, expect, it } from 'vitest';
import {
  groupEventsByDate,
  hasStartOverlap,
  minutesSinceMidnight,
  planTimeOff,
  rescheduleTargets,
  slotFormProblem,
  slotKind,
  timeOffRangeProblem,
  to24HourTime,
  toggledStatus,
  type SlotForm,
} from './slots';

const ev = (id: string, date: string, time: string, summary = 'Open', description = '') => ({ id, date, time, summary, description });
const BOOKING_NOTES = 'Services<br><br><b>PHOTOG ONLY</b><br><br>Images shot: ';
const key = (d: Date) =>
  `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
const FORM: SlotForm = { type: 'Open', date: '2025-03-05', start: '09:00', end: '10:00', recurring: false, days: [] };

describe('time helpers', () => {
  it.each([
    ['9:30pm', '21:30', 1290],
    ['9:00am', '09:00', 540],
    ['12:00am', '00:00', 0],
    ['12:15pm', '12:15', 735],
    [' 10:05AM ', '10:05', 605],
  ])('%s', (time, hhmm, minutes) => {
    expect(to24HourTime(time)).toBe(hhmm);
    expect(minutesSinceMidnight(time)).toBe(minutes);
  });

  it('treats missing or unreadable times as empty / midnight', () => {
    expect(to24HourTime('')).toBe('');
    expect(to24HourTime(null)).toBe('');
    expect(to24HourTime('3pm')).toBe('15:00');
    expect(minutesSinceMidnight('15:30')).toBe(0);
    expect(minutesSinceMidnight(undefined)).toBe(0);
  });
});

describe('slot kinds', () => {
  it.each([
    ['Open', undefined, 'open', 'Unavailable'],
    ['Open House', '', 'open', 'Unavailable'],
    ['UNAVAILABLE', 'Blocked for travel', 'unavailable', 'Open'],
    ['Full Shoot - Smith', undefined, 'work', 'Open'],
    ['Open House', 'Services<br><br><b>PHOTOG ONLY</b><br><br>Images shot: 3', 'work', 'Open'],
    ['Unavailable', 'note: photog only', 'work', 'Open'],
    ['Open', 'Photog Only', 'work', 'Open'],
  ] as const)('%s with description %j', (summary, description, kind, toggled) => {
    expect(slotKind({ summary, description })).toBe(kind);
    expect(toggledStatus({ summary, description })).toBe(toggled);
  });
});

describe('slotFormProblem', () => {
  it.each([
    ['equal times', { start: '10:00', end: '10:00' }, 'End time must be after start time.'],
    ['end before start', { start: '11:00', end: '10:30' }, 'End time must be after start time.'],
    ['weekly without days', { recurring: true }, 'Please select at least one day for recurrence.'],
    ['an empty start', { start: '' }, 'Please enter a date, a start and an end time.'],
    ['an empty end', { end: '' }, 'Please enter a date, a start and an end time.'],
    ['an empty date', { date: '' }, 'Please enter a date, a start and an end time.'],
    ['an hour past 23', { start: '24:00', end: '24:30' }, 'Please enter a date, a start and an end time.'],
    ['minutes past 59', { end: '10:60' }, 'Please enter a date, a start and an end time.'],
    ['a time without its leading zero', { start: '9:00' }, 'Please enter a date, a start and an end time.'],
  ])('%s', (_label, overrides, message) => {
    expect(slotFormProblem({ ...FORM, ...overrides })?.message).toBe(message);
  });

  it('accepts a sound form', () => {
    expect(slotFormProblem({ ...FORM, recurring: true, days: [1] })).toBeNull();
  });
});

describe('timeOffRangeProblem', () => {
  it.each([
    ['', '2025-03-05', 'Please choose a start and an end date.'],
    ['2025-03-05', '', 'Please choose a start and an end date.'],
    ['2025-03-06', '2025-03-05', 'End date must be after start date.'],
    ['2025-03-05', '2025-03-05', null],
  ])('%j to %j', (start, end, message) => {
    expect(timeOffRangeProblem(start, end)?.message ?? null).toBe(message);
  });
});

describe('hasStartOverlap', () => {
  // Sunday 2 March 2025 is the reference day.
  const reference = new Date(2025, 2, 2);
  const byDate = groupEventsByDate([ev('shoot', '2025-03-05', '9:00am', 'Full Shoot'), ev('slot', '2025-03-07', '2:00pm')]);

  it.each([
    ['10 minutes after a shoot', { start: '09:10' }, '', true],
    ['exactly 15 minutes after', { start: '09:15' }, '', false],
    ['before, within 15 minutes', { start: '08:50' }, '', true],
    ['the edited event itself does not count', { start: '09:05' }, 'shoot', false],
    ['other day', { date: '2025-03-06', start: '09:00' }, '', false],
    ['weekly on Friday hits the Friday slot', { recurring: true, days: [5], start: '14:10', date: '2025-03-01' }, '', true],
    ['weekly on Monday misses', { recurring: true, days: [1], start: '14:10' }, '', false],
  ])('%s', (_label, overrides, editedId, hit) => {
    expect(hasStartOverlap({ ...FORM, ...overrides }, byDate, reference, key, editedId)).toBe(hit);
  });
});

describe('planTimeOff', () => {
  const events = [
    ev('a', '2025-03-03', '9:00am'),
    ev('b', '2025-03-04', '10:00am', 'Full Shoot'),
    ev('c', '2025-03-05', '11:00am', 'Unavailable'),
    ev('d', '2025-03-06', '9:00am', 'Open House'),
    ev('e', '2025-03-07', '9:00am'),
    ev('f', '2025-03-08', '9:00am', 'Open House', BOOKING_NOTES),
  ];

  it('takes both ends of the range and only open slots', () => {
    const plan = planTimeOff(events, '2025-03-04', '2025-03-06');
    expect(plan.hasWork).toBe(true);
    expect(plan.openSlots.map((e) => e.id)).toEqual(['d']);
  });

  it('never takes a booking titled like a slot for an open slot', () => {
    expect(planTimeOff(events, '2025-03-08', '2025-03-08')).toEqual({ hasWork: true, openSlots: [] });
  });

  it('sees no work or open slots outside the range', () => {
    expect(planTimeOff(events, '2025-03-05', '2025-03-05')).toEqual({ hasWork: false, openSlots: [] });
  });
});

describe('rescheduleTargets', () => {
  it('keeps the open and unavailable slots of the day sorted by start time', () => {
    const day = [
      ev('next-day', '2025-03-06', '12:30am'),
      ev('late', '2025-03-05', '3:00pm', 'Unavailable'),
      ev('shoot', '2025-03-05', '8:00am', 'Full Shoot'),
      ev('early', '2025-03-05', '9:30am'),
      ev('noon', '2025-03-05', '12:00pm'),
      ev('house', '2025-03-05', '10:00am', 'Open House', BOOKING_NOTES),
    ];
    expect(rescheduleTargets(day, '2025-03-05').map((e) => e.id)).toEqual(['early', 'noon', 'late']);
  });
});
