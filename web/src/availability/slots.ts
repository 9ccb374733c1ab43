import type { CalendarEventSummary } from '../booking/bookingText';

export type SlotStatus = 'Open' | 'Unavailable';
export type SlotKind = 'open' | 'unavailable' | 'work';

/** What the classifier reads; a description may be missing on a bare record. */
export interface ClassifiedEvent {
  summary: string;
  description?: string | null;
}

type Timed = Pick<CalendarEventSummary, 'id' | 'date' | 'time'> & ClassifiedEvent;

// The photographer-only block is written into bookings alone.
const BOOKING_BLOCK = /photog only/i;

/**
 * The one classification of every calendar event: a booking carries the
 * photographer-only block whatever its title, so "Open House" stays work;
 * otherwise a slot's status is named by its summary.
 */
export function slotKind(event: ClassifiedEvent): SlotKind {
  if (BOOKING_BLOCK.test(event.description ?? '')) return 'work';
  const lower = (event.summary ?? '').toLowerCase();
  if (lower.includes('unavailable')) return 'unavailable';
  if (lower.includes('open')) return 'open';
  return 'work';
}

export function isSlot(event: ClassifiedEvent): boolean {
  return slotKind(event) !== 'work';
}

/** The status a toggle flips a slot to. */
export function toggledStatus(event: ClassifiedEvent): SlotStatus {
  return slotKind(event) === 'open' ? 'Unavailable' : 'Open';
}

function twelveHour(hour: number, pm: boolean, am: boolean): number {
  if (pm && hour !== 12) return hour + 12;
  if (am && hour === 12) return 0;
  return hour;
}

/** "9:30pm" → "21:30"; the form's time inputs take HH:MM. */
export function to24HourTime(time: string | null | undefined): string {
  if (!time) return '';
  const lower = time.toLowerCase().trim();
  const pm = lower.includes('pm');
  const am = lower.includes('am');
  const [hourText, minutes] = lower.replace(/[a-z]/g, '').split(':');
  const hour = twelveHour(Number.parseInt(hourText, 10) || 0, pm, am);
  return `${String(hour).padStart(2, '0')}:${minutes ? minutes.trim() : '00'}`;
}

/** "9:30pm" → 1290; a time that is not h:mm am/pm counts as midnight. */
export function minutesSinceMidnight(time: string | null | undefined): number {
  const match = /(\d+):(\d+)\s*(am|pm)/i.exec(time ?? '');
  if (!match) return 0;
  const meridiem = match[3].toLowerCase();
  return twelveHour(Number(match[1]), meridiem === 'pm', meridiem === 'am') * 60 + Number(match[2]);
}

function hhmmMinutes(time: string): number {
  const [hour, minutes] = time.split(':');
  return Number(hour) * 60 + Number(minutes);
}

export interface SlotForm {
  type: SlotStatus;
  date: string;
  start: string;
  end: string;
  recurring: boolean;
  days: number[];
}

export interface DialogText {
  message: string;
  title: string;
  kind: 'info' | 'warning' | 'error';
}

const HH_MM = /^([01]\d|2[0-3]):[0-5]\d$/;

/** The dialog that refuses a form before any overlap check, or null. */
export function slotFormProblem(form: SlotForm): DialogText | null {
  // An empty time would pass the text comparison below ("" >= "10:00" is false).
  if (!form.date || !HH_MM.test(form.start) || !HH_MM.test(form.end)) {
    return { message: 'Please enter a date, a start and an end time.', title: 'Invalid Time', kind: 'error' };
  }
  if (form.start >= form.end) return { message: 'End time must be after start time.', title: 'Invalid Time', kind: 'error' };
  if (form.recurring && form.days.length === 0) {
    return { message: 'Please select at least one day for recurrence.', title: 'Missing Days', kind: 'warning' };
  }
  return null;
}

/** The dialog that refuses a time-off range before anything is fetched, or null. */
export function timeOffRangeProblem(start: string, end: string): DialogText | null {
  if (!start || !end) return { message: 'Please choose a start and an end date.', title: 'Invalid Range', kind: 'error' };
  if (start > end) return { message: 'End date must be after start date.', title: 'Invalid Range', kind: 'error' };
  return null;
}

function addDays(date: Date, days: number): Date {
  const next = new Date(date);
  next.setDate(next.getDate() + days);
  return next;
}

/** Whether a loaded event other than the edited one starts within 15 minutes of the new slot. */
export function hasStartOverlap(
  form: SlotForm,
  eventsByDate: ReadonlyMap<string, readonly Timed[]>,
  referenceDay: Date,
  formatDateKey: (date: Date) => string,
  editedId: string,
): boolean {
  const dates = form.recurring
    ? [0, 1, 2, 3, 4, 5, 6].map((offset) => addDays(referenceDay, offset)).filter((day) => form.days.includes(day.getDay())).map(formatDateKey)
    : [form.date];
  const start = hhmmMinutes(form.start);
  return dates.some((date) =>
    (eventsByDate.get(date) ?? []).some((event) => event.id !== editedId && Math.abs(minutesSinceMidnight(event.time) - start) < 15),
  );
}

export function groupEventsByDate<T extends { date: string }>(events: readonly T[]): Map<string, T[]> {
  const groups = new Map<string, T[]>();
  for (const event of events) {
    const group = groups.get(event.date);
    if (group) group.push(event);
    else groups.set(event.date, [event]);
  }
  return groups;
}

export interface TimeOffPlan {
  hasWork: boolean;
  openSlots: Timed[];
}

/** The events between two date keys (both included): whether shoots lie there and which open slots to close. */
export function planTimeOff(events: readonly Timed[], start: string, end: string): TimeOffPlan {
  const inRange = events.filter((event) => event.date >= start && event.date <= end);
  return {
    hasWork: inRange.some((event) => slotKind(event) === 'work'),
    openSlots: inRange.filter((event) => slotKind(event) === 'open'),
  };
}

/** The slots of `date` a shoot can move onto, earliest first (the day's query may reach into the next day). */
export function rescheduleTargets<T extends Timed>(events: readonly T[], date: string): T[] {
  return events
    .filter((event) => event.date === date && isSlot(event))
    .sort((a, b) => minutesSinceMidnight(a.time) - minutesSinceMidnight(b.time));
}
