// Small booking texts, notes records and a fake calendar shared by the booking-text tests.

import { emptyPhotogNotes, type CalendarEventSummary, type Invoke, type PhotogNotes } from './bookingText';

// Sections as the firm's booking system writes them.
export const APPOINTMENT =
  '<b>Appointment Instructions:</b><br>Lockbox on the side door, code 4411.<br>Call the owner at (512) 555-0142 first.<br>';
export const PROPERTY = '<b>Property:</b> 123 N. Main St., Springfield, TX<br>Sq Ft:<br> 2,450<br>Scheduler: Jane Roe<br>';
export const SERVICES = '<b>Services:</b><br>Full Shoot: 25<br>Aerial Photos: 5<br>Floor Plan &amp; Measurements<br>%%<br>';
export const BILLING = '<b>Billing:</b> Invoice the agent<br>';
export const CLIENT_PROFILE =
  '<b>Client Profile:</b><br>Name: John A. Smith Jr.<br>Company: Smith &amp; Co Realty<br>Phone: 512-555-0199<br>QER: Q-77<br>REQ: None<br>';
export const CLIENT_SPECIFIC = '<b>Client Specific Instructions:</b><br>Turn on every light.<br>---<br>';

/** Everything in front of the notes block. */
export const BOOKING_HEAD = APPOINTMENT + PROPERTY + SERVICES + BILLING + CLIENT_PROFILE + CLIENT_SPECIFIC;

export const NOTES_HEADING = '<b>PHOTOG ONLY</b>';

/** What may follow a notes block; each must survive a save byte for byte. */
export const TERMINATORS: ReadonlyArray<readonly [string, string]> = [
  ['a "<br>" and a line of underscores', '<br> \n______________<br>FRONT OFFICE ONLY<br>'],
  ['underscores alone', '_____<br>Office use<br>'],
  ['"<b>PROCESSING ONLY"', '<b>PROCESSING ONLY</b><br>Edit team: standard.<br>'],
  ['plain "PROCESSING ONLY"', 'PROCESSING ONLY<br>Edit team: standard.'],
  ['the end of the text', ''],
];

export const UNDERSCORE_END = '<br>______________<br>';

/** A booking whose notes block holds `inside` and ends with `terminator`. */
export function booking(inside: string, terminator: string = UNDERSCORE_END): string {
  return BOOKING_HEAD + NOTES_HEADING + inside + terminator;
}

/** The block as the booking system lays it out before the shoot: every label, no values. */
export const BLANK_BLOCK =
  '<br><br>Images shot: <br><br>Total raw files: <br><br>Reviewed on site: <br><br>Completion time: <br><br>' +
  'FO notes: <br><br><b>Home Measurement</b><br><br><br> Kitchen: <br><br>Living Room: <br><br>' +
  'Processing instructions: <b>*ProcReq </b><br>*';

/** A filled block as the booking system may hold it, "Main" spelling and an update marker included. */
export const FILLED_BLOCK =
  '<br><br>Images shot: 30<br><br>Aerial Images: 5<br><br>Total raw files: 90<br><br>Reviewed on site: Yes<br><br>' +
  'Completion time: 2:30 PM<br><br>FO notes: Gate code 1234<br><br><b>Home Measurement</b><br><br><br>' +
  ' Kitchen: 12x14<br><br>Main Bedroom: 14x16<br><br>Utility Room: 6x8 ::appupd::<br><br>' +
  'Processing instructions: <b>*ProcReq* Brighten the kitchen</b><br>*';

/** The block the sorter leaves when the booking had none: at the very end of the text. */
export const SORTER_BLOCK_AT_END =
  '<br><br><b>PHOTOG ONLY</b><br><br>Processing instructions: <b> *ProcReq Brighten the kitchen</b><br>*';

export function notes(fields: Partial<PhotogNotes>): PhotogNotes {
  return { ...emptyPhotogNotes(), ...fields };
}

/** Every field holding text, with characters the HTML writer must escape or keep as typed. */
export const FULL_NOTES: PhotogNotes = {
  imagesShot: '36',
  amenities: 'Pool & spa',
  aerialImages: '5',
  videoClips: '12',
  totalRaw: '108',
  reviewed: 'No, refused',
  completionTime: '14:05',
  foNotes: 'Agent paid $& and $1 <cash>\nsecond line',
  kitchen: '12x14',
  livingRoom: '16x20',
  diningRoom: '10x12',
  masterBedroom: '14x16',
  masterBathroom: '8x10',
  otherBedrooms: '10x10, 11x12',
  utilityRoom: '6x8',
  processingInstructions: 'Use "a < b" & keep &amp; as typed',
};

export function bookingEvent(fields: Partial<CalendarEventSummary> = {}): CalendarEventSummary {
  return {
    id: 'evt-1',
    summary: 'Full Shoot - John Smith',
    date: '2025-03-01',
    time: '9:00am',
    endTime: '11:00am',
    location: '123 N. Main St., Springfield, TX',
    tags: ['Aerials'],
    description: booking(BLANK_BLOCK),
    recurrence: null,
    recurringEventId: null,
    startTimestamp: 1740841200,
    ...fields,
  };
}

export interface FakeCall {
  cmd: string;
  args: Record<string, unknown>;
}

/**
 * A calendar behind an `invoke`: fetch_calendar_json answers the JSON text of
 * the events dated inside the asked window, update_event_description rewrites
 * the stored event. Rejections are plain texts, as the bridge gives them.
 */
export function fakeCalendar(events: CalendarEventSummary[], faults: { fetch?: string; update?: string } = {}) {
  const calls: FakeCall[] = [];
  const stored = events.map((e) => ({ ...e }));
  const invoke = (async (cmd: string, args: Record<string, unknown> = {}) => {
    calls.push({ cmd, args });
    if (cmd === 'fetch_calendar_json') {
      if (faults.fetch !== undefined) throw faults.fetch;
      const { start, end } = args as { start: string; end: string };
      return JSON.stringify(stored.filter((e) => e.date >= start && e.date <= end));
    }
    if (cmd === 'update_event_description') {
      if (faults.update !== undefined) throw faults.update;
      const target = stored.find((e) => e.id === args.eventId);
      if (!target) throw `Failed to update event description: not found`;
      target.description = args.newDescription as string;
      return null;
    }
    throw `Command ${cmd} not found`;
  }) as Invoke;
  const writes = () => calls.filter((c) => c.cmd === 'update_event_description');
  return { invoke, calls, writes, stored };
}
