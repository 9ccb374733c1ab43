import { describe, expect, it } from 'vitest';
import { fromTimeInputValue, toTimeInputValue } from './bookingText';

describe('toTimeInputValue', () => {
  it.each<[string, string]>([
    ['', ''],
    ['2:30 PM', '14:30'],
    ['12:05 am', '00:05'],
    ['12:00 PM', '12:00'],
    ['9:07AM', '09:07'],
    ['11:59   pm', '23:59'],
    ['done at 4:15 Pm sharp', '16:15'],
    ['13:00 PM', '13:00'],
    ['14:30', '14:30'],
    ['soon', 'soon'],
  ])('reads %j as %j', (text, expected) => {
    expect(toTimeInputValue(text)).toBe(expected);
  });
});

describe('fromTimeInputValue', () => {
  it.each<[string, string]>([
    ['', ''],
    ['14:05', '2:05 PM'],
    ['00:30', '12:30 AM'],
    ['12:00', '12:00 PM'],
    ['09:45', '9:45 AM'],
    ['23:59:30', '11:59 PM'],
    ['1430', '1430'],
    [':30', ':30'],
    ['14:', '14:'],
    ['ab:30', 'ab:30'],
  ])('writes %j as %j', (text, expected) => {
    expect(fromTimeInputValue(text)).toBe(expected);
  });

  it.each(['00:00', '00:30', '09:05', '11:59', '12:00', '12:01', '13:15', '23:59'])('round-trips %s through the block form', (time) => {
    expect(toTimeInputValue(fromTimeInputValue(time))).toBe(time);
  });
});
