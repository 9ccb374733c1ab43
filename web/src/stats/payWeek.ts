// The pay week runs Friday to Thursday.
import { dayNumber, dayText, localToday, weekdayOfDay } from './calendarDays';

export interface DateRange {
  start: string;
  end: string;
}

/** The latest Friday on or before the date (YYYY-MM-DD). */
export function payWeekStart(date: string): string {
  const day = dayNumber(date);
  if (day === null) return date;
  return dayText(day - ((weekdayOfDay(day) - 5 + 7) % 7));
}

export function todayText(now: Date = new Date()): string {
  return dayText(localToday(now));
}

export function currentPayRange(now: Date = new Date()): DateRange {
  const friday = dayNumber(payWeekStart(todayText(now)))!;
  return { start: dayText(friday), end: dayText(friday + 6) };
}

export function previousPayRange(now: Date = new Date()): DateRange {
  const friday = dayNumber(payWeekStart(todayText(now)))!;
  return { start: dayText(friday - 7), end: dayText(friday - 1) };
}

export function firstOfMonthText(now: Date = new Date()): string {
  return `${todayText(now).slice(0, 8)}01`;
}
