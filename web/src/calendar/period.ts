// The days of the shown period and the shoots of each day.
import type { CalendarEventSummary } from '../booking/bookingText';
import type { CalendarView } from '../app/week';
import { type ClassifiedEvent, isSlot } from '../availability/slots';

export const WEEKDAY_NAMES = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'] as const;
export const MONTH_SHORT_NAMES = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'] as const;

/** "Day": the day alone; "Month": the 1st to the last of its month; "Week": Sunday to Saturday. */
export function periodDays(reference: Date, view: CalendarView): Date[] {
  const y = reference.getFullYear();
  const m = reference.getMonth();
  const d = reference.getDate();
  if (view === 'Day') return [new Date(y, m, d)];
  if (view === 'Month') {
    const count = new Date(y, m + 1, 0).getDate();
    return Array.from({ length: count }, (_, i) => new Date(y, m, i + 1));
  }
  const sunday = d - reference.getDay();
  return Array.from({ length: 7 }, (_, i) => new Date(y, m, sunday + i));
}

/** An availability slot ("Open", "Unavailable"); every other event, and every booking, is a shoot. */
export function isAvailabilitySlot(event: ClassifiedEvent): boolean {
  return isSlot(event);
}

/** The shoots of each date key, in the order of the event list. */
export function shootsByDate(events: readonly CalendarEventSummary[]): Map<string, CalendarEventSummary[]> {
  const byDate = new Map<string, CalendarEventSummary[]>();
  for (const event of events) {
    if (isAvailabilitySlot(event)) continue;
    const list = byDate.get(event.date);
    if (list) list.push(event);
    else byDate.set(event.date, [event]);
  }
  return byDate;
}

export const VIEW_TITLES: Record<CalendarView, string> = {
  Day: 'Daily Schedule',
  Week: 'Weekly Schedule',
  Month: 'Monthly Schedule',
};
