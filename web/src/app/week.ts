// Dates of the calendar: the shown period, week navigation and date keys.
// Everything is local time; `currentWeekStart` is any moment inside the period.

export type CalendarView = 'Day' | 'Week' | 'Month';

export function isCalendarView(value: unknown): value is CalendarView {
  return value === 'Day' || value === 'Week' || value === 'Month';
}

function pad2(n: number): string {
  return n < 10 ? `0${n}` : String(n);
}

/** A date's local YYYY-MM-DD. */
export function formatDateKey(date: Date): string {
  return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

/** Today's local date as YYYY-MM-DD. */
export function getToday(now: Date = new Date()): string {
  return formatDateKey(now);
}

/** The Sunday on or before the date, at local midnight. */
export function sundayOf(date: Date): Date {
  const d = new Date(date.getFullYear(), date.getMonth(), date.getDate());
  d.setDate(d.getDate() - d.getDay());
  return d;
}

/** The period a fetch asks for: the month in Month view, else the Sunday-to-Saturday week. */
export function fetchPeriod(date: Date, view: CalendarView): { start: string; end: string } {
  if (view === 'Month') {
    const first = new Date(date.getFullYear(), date.getMonth(), 1);
    const last = new Date(date.getFullYear(), date.getMonth() + 1, 0);
    return { start: formatDateKey(first), end: formatDateKey(last) };
  }
  const sunday = sundayOf(date);
  const saturday = new Date(sunday.getFullYear(), sunday.getMonth(), sunday.getDate() + 6);
  return { start: formatDateKey(sunday), end: formatDateKey(saturday) };
}

/** One step of `changeWeek`: n days, n months (from the 1st) or n weeks. */
export function stepPeriod(date: Date, view: CalendarView, n: number): Date {
  const d = new Date(date.getTime());
  if (view === 'Day') {
    d.setDate(d.getDate() + n);
  } else if (view === 'Month') {
    d.setDate(1);
    d.setMonth(d.getMonth() + n);
  } else {
    d.setDate(d.getDate() + 7 * n);
  }
  return d;
}

/** "saved_week_start" counts only while it lies in the current Sunday-based week. */
export function initialWeekStart(saved: string | null, now: Date = new Date()): Date {
  if (saved) {
    const d = new Date(saved);
    if (!Number.isNaN(d.getTime()) && sundayOf(d).getTime() === sundayOf(now).getTime()) return d;
  }
  return now;
}

/** The date input's YYYY-MM-DD as local midnight; null for an empty or malformed value. */
export function parseJumpDate(value: string): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  if (!m) return null;
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return Number.isNaN(d.getTime()) ? null : d;
}
