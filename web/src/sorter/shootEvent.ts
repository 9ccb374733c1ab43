// The link between a shoot folder ("2_930am_123_MainSt_JohnSmith" below the
// date folder "3-7-25") and its booking in the calendar.
import { minutesSinceMidnight, slotKind } from '../availability/slots';
import type { CalendarEventSummary } from '../booking/bookingText';

export interface ShootTime {
  hour: number;
  minute: number;
  pm: boolean;
}

/** The time part of a shoot folder name: its second "_"-separated part, or null. */
export function shootTimePart(shoot: string): string | null {
  const part = shoot.split('_')[1];
  return part ? part : null;
}

/** "930am" → 9:30 AM; up to two digits are the hour, three or four are h:mm or hh:mm, any other length 0:00. */
export function parseShootTime(shoot: string): ShootTime | null {
  const part = shootTimePart(shoot);
  const m = part ? /^(\d*)(am|pm)$/i.exec(part) : null;
  if (!m) return null;
  const digits = m[1];
  const pm = m[2].toLowerCase() === 'pm';
  if (digits.length >= 1 && digits.length <= 2) return { hour: Number(digits), minute: 0, pm };
  if (digits.length === 3 || digits.length === 4) {
    return { hour: Number(digits.slice(0, -2)), minute: Number(digits.slice(-2)), pm };
  }
  return { hour: 0, minute: 0, pm };
}

function eventTime(time: string | null | undefined): ShootTime | null {
  const m = /(\d{1,2}):(\d{2})\s*(am|pm)/i.exec(time ?? '');
  return m ? { hour: Number(m[1]), minute: Number(m[2]), pm: m[3].toLowerCase() === 'pm' } : null;
}

/**
 * The booking of a shoot folder: the first event at the folder's time that is
 * booked work. Open and unavailable slots at the same time are passed over,
 * so notes never land in a slot.
 */
export function findShootEvent(events: readonly CalendarEventSummary[], shoot: string): CalendarEventSummary | null {
  const wanted = parseShootTime(shoot);
  if (!wanted) return null;
  return (
    events.find((event) => {
      const at = eventTime(event.time);
      return (
        at !== null &&
        at.hour === wanted.hour &&
        at.minute === wanted.minute &&
        at.pm === wanted.pm &&
        slotKind(event) === 'work'
      );
    }) ?? null
  );
}

/** The day of a date folder M-D-YY as YYYY-MM-DD, or null for another name. */
export function shootDay(dateFolder: string): string | null {
  const m = /^(\d{1,2})-(\d{1,2})-(\d{2})$/.exec(dateFolder);
  if (!m) return null;
  return `20${m[3]}-${m[1].padStart(2, '0')}-${m[2].padStart(2, '0')}`;
}

/** The device's local date as YYYY-MM-DD. */
export function localDateKey(now: Date = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

/** Today's booked work for the side panel: by date, then start time; slots left out. */
export function todaysShootList(events: readonly CalendarEventSummary[]): CalendarEventSummary[] {
  return [...events]
    .sort((a, b) => {
      if (a.date !== b.date) return a.date < b.date ? -1 : 1;
      return minutesSinceMidnight(a.time) - minutesSinceMidnight(b.time);
    })
    .filter((event) => slotKind(event) === 'work');
}
