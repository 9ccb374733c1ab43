// The booking text: the HTML that the firm's booking system writes into a
// calendar event's description, its labelled sections, and the
// photographer-notes block that the app reads and rewrites.

/** The page bridge's command call; passed in so the screens choose the transport. */
export type Invoke = <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

/** One calendar event as the calendar commands return it. */
export interface CalendarEventSummary {
  id: string;
  summary: string;
  date: string;
  time: string;
  endTime: string;
  location: string;
  tags: string[];
  description: string;
  recurrence: string[] | null;
  recurringEventId: string | null;
  startTimestamp: number;
}

export interface BookingDetails {
  instructions: string | null;
  clientSpecific: string | null;
  services: string | null;
  phone: string | null;
  sqFt: string | null;
  scheduler: string | null;
  qer: string | null;
  req: string | null;
  company: string | null;
}

export interface PhotogNotes {
  imagesShot: string | null;
  amenities: string | null;
  aerialImages: string | null;
  videoClips: string | null;
  totalRaw: string | null;
  reviewed: string | null;
  completionTime: string | null;
  foNotes: string | null;
  kitchen: string | null;
  livingRoom: string | null;
  diningRoom: string | null;
  masterBedroom: string | null;
  masterBathroom: string | null;
  otherBedrooms: string | null;
  utilityRoom: string | null;
  processingInstructions: string | null;
}

export interface PhotogNotesResult {
  data: PhotogNotes;
  hasNotes: boolean;
  hasPartialNotes: boolean;
  hasPhotogSection: boolean;
}

/** The settings that auto fill copies into empty fields. */
export interface NotesDefaults {
  defaultReviewed: string;
  defaultFONotes: string;
  defaultProcessing: string;
}

export const NOTES_BLOCK_NOT_FOUND = 'Photographer notes block not found in the booking text.';

// ---------------------------------------------------------------------------
// Text helpers. Searches use case-insensitive expressions rather than
// lower-casing, so that positions stay those of the original text.

interface Span {
  index: number;
  end: number;
}

const BR_TAG = /<br\s*\/?>/i;
const ANY_TAG = /<[^>]*>/g;

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

function labelPattern(label: string): RegExp {
  return new RegExp(escapeRegExp(label), 'i');
}

/** The earliest match of any pattern at or after `from`. */
function earliest(text: string, from: number, patterns: readonly RegExp[]): Span | null {
  let best: Span | null = null;
  for (const pattern of patterns) {
    const re = new RegExp(pattern.source, pattern.flags.replace('g', '') + 'g');
    re.lastIndex = from;
    const m = re.exec(text);
    if (m && (best === null || m.index < best.index)) {
      best = { index: m.index, end: m.index + m[0].length };
    }
  }
  return best;
}

/**
 * The text after the first `label` up to the earliest end mark; at the end of
 * the text when `endOfTextEnds`, otherwise null without an end mark.
 */
function sectionAfter(
  text: string,
  label: RegExp,
  ends: readonly RegExp[],
  endOfTextEnds: boolean,
): string | null {
  const start = earliest(text, 0, [label]);
  if (!start) return null;
  const stop = earliest(text, start.end, ends);
  if (!stop && !endOfTextEnds) return null;
  return text.slice(start.end, stop ? stop.index : text.length);
}

/** After the first `label`: skip white space (line breaks too), take the rest of that line. */
function lineAfter(text: string, label: string): string | null {
  const start = earliest(text, 0, [labelPattern(label)]);
  if (!start) return null;
  const rest = text.slice(start.end).replace(/^\s+/, '');
  const newline = rest.indexOf('\n');
  return nonEmpty(newline < 0 ? rest : rest.slice(0, newline));
}

function nonEmpty(value: string | null): string | null {
  if (value === null) return null;
  const trimmed = value.trim();
  return trimmed === '' ? null : trimmed;
}

function isBlank(value: string | null | undefined): boolean {
  return value == null || value.trim() === '';
}

/** Line-break tags become newlines, every other tag is dropped. */
function stripTags(html: string): string {
  return html.replace(new RegExp(BR_TAG.source, 'gi'), '\n').replace(ANY_TAG, '');
}

// "&#95;", "&#32;" and "&#10;" come from the processing line's writer (below).
const NOTES_ENTITIES: Record<string, string> = {
  '&lt;': '<',
  '&gt;': '>',
  '&amp;': '&',
  '&#95;': '_',
  '&#32;': ' ',
  '&#10;': '\n',
};
const DETAILS_ENTITIES: Record<string, string> = { ...NOTES_ENTITIES, '&nbsp;': ' ' };

/** One left-to-right pass, so "&amp;lt;" reads back as "&lt;". */
function decodeEntities(text: string, table: Record<string, string>): string {
  const names = Object.keys(table).map(escapeRegExp).join('|');
  return text.replace(new RegExp(names, 'g'), (entity) => table[entity] ?? entity);
}

/** Typed values go into the booking HTML as text, never as markup. */
function escapeHtmlText(text: string): string {
  return text.replace(/[&<>]/g, (c) => (c === '&' ? '&amp;' : c === '<' ? '&lt;' : '&gt;'));
}

// ---------------------------------------------------------------------------
// Booking details

const PROPERTY_ENDS = [/Services:/i, /Billing:/i, /Client Profile:/i, /#{5,}/];
const CLIENT_PROFILE_ENDS = [/Client Specific Instructions:/i, /#{5,}/, /_{5,}/, /FRONT OFFICE ONLY/i];

function unlessNone(value: string | null): string | null {
  return value !== null && value.toLowerCase() === 'none' ? null : value;
}

/** The details of a booking text that holds none of the labels. */
export function emptyBookingDetails(): BookingDetails {
  return {
    instructions: null,
    clientSpecific: null,
    services: null,
    phone: null,
    sqFt: null,
    scheduler: null,
    qer: null,
    req: null,
    company: null,
  };
}

export function parseEventDescription(description?: string | null): BookingDetails {
  const details = emptyBookingDetails();
  if (!description) return details;
  const text = decodeEntities(stripTags(description), DETAILS_ENTITIES);

  const section = (label: string, end: RegExp) => nonEmpty(sectionAfter(text, labelPattern(label), [end], false));
  details.instructions = section('Appointment Instructions:', /Property:/i);
  details.clientSpecific = section('Client Specific Instructions:', /---/);
  details.services = section('Services:', /%/);
  details.phone = lineAfter(text, 'Phone:');
  details.sqFt = lineAfter(text, 'Sq Ft:');

  const property = sectionAfter(text, /Property:/i, PROPERTY_ENDS, false) ?? '';
  details.scheduler = unlessNone(lineAfter(property, 'Scheduler:'));

  const profile = sectionAfter(text, /Client Profile:/i, CLIENT_PROFILE_ENDS, true) ?? '';
  details.qer = unlessNone(lineAfter(profile, 'QER:'));
  details.req = unlessNone(lineAfter(profile, 'REQ:'));
  details.company = unlessNone(lineAfter(profile, 'Company:'));
  return details;
}

// ---------------------------------------------------------------------------
// The photographer-notes block

interface NotesField {
  key: keyof PhotogNotes;
  label: string;
  /** What the reader accepts: the label, "Main" for "Master", then ":". */
  read: RegExp;
  /** Starts empty and is always written; the others start null. */
  always: boolean;
  room: boolean;
}

function field(key: keyof PhotogNotes, label: string, always: boolean, room = false): NotesField {
  const source = escapeRegExp(label).replace(/^Master /, '(?:Master|Main) ');
  return { key, label, read: new RegExp(source + ':', 'i'), always, room };
}

// In the order in which the writer emits them.
const NOTES_FIELDS: readonly NotesField[] = [
  field('imagesShot', 'Images shot', true),
  field('amenities', 'Amenities', false),
  field('aerialImages', 'Aerial Images', false),
  field('videoClips', 'Video Clips', false),
  field('totalRaw', 'Total raw files', true),
  field('reviewed', 'Reviewed on site', true),
  field('completionTime', 'Completion time', true),
  field('foNotes', 'FO notes', true),
  field('kitchen', 'Kitchen', false, true),
  field('livingRoom', 'Living Room', false, true),
  field('diningRoom', 'Dining Room', false, true),
  field('masterBedroom', 'Master Bedroom', false, true),
  field('masterBathroom', 'Master Bathroom', false, true),
  field('otherBedrooms', 'Other Bedrooms', false, true),
  field('utilityRoom', 'Utility Room', false, true),
  field('processingInstructions', 'Processing instructions', true),
];

/** The empty record: the initial values of every field. */
export function emptyPhotogNotes(): PhotogNotes {
  const notes = {} as PhotogNotes;
  for (const f of NOTES_FIELDS) notes[f.key] = f.always ? '' : null;
  return notes;
}

const READER_TERMINATORS = [/_{5,}/, /PROCESSING ONLY/i];

/** The raw inside of the block after the first "PHOTOG ONLY"; the end of the text ends a block without terminator. */
function readNotesBlock(description: string | null | undefined): string | null {
  if (!description) return null;
  return sectionAfter(description, /PHOTOG ONLY/i, READER_TERMINATORS, true);
}

function cleanProcessingInstructions(value: string): string {
  return value.replace(/\*ProcReq\*/gi, '').replace(/\*ProcReq/gi, '').replace(/\*/g, '').trim();
}

export function parsePhotogNotes(description?: string | null): PhotogNotesResult {
  const data = emptyPhotogNotes();
  const block = readNotesBlock(description);
  if (!block) return { data, hasNotes: false, hasPartialNotes: false, hasPhotogSection: false };

  const inside = decodeEntities(stripTags(block), NOTES_ENTITIES).trim();
  const found: Array<{ key: keyof PhotogNotes; at: Span }> = [];
  for (const f of NOTES_FIELDS) {
    const at = earliest(inside, 0, [f.read]);
    if (at) found.push({ key: f.key, at });
  }
  found.sort((a, b) => a.at.index - b.at.index);
  found.forEach(({ key, at }, i) => {
    const next = found[i + 1];
    data[key] = inside.slice(at.end, next ? next.at.index : inside.length).trim();
  });

  // The "Home Measurement" heading follows the FO notes line.
  if (data.foNotes !== null) data.foNotes = data.foNotes.replace(/Home Measurement:?/gi, '').trim();
  if (data.utilityRoom !== null) data.utilityRoom = data.utilityRoom.replace(/::appupd::/gi, '').trim();
  if (data.completionTime !== null) data.completionTime = toTimeInputValue(data.completionTime);
  if (data.processingInstructions !== null) {
    data.processingInstructions = cleanProcessingInstructions(data.processingInstructions);
  }

  const values = Object.values(data) as Array<string | null>;
  return {
    data,
    hasNotes: values.every((v) => v === null || v.trim() !== ''),
    hasPartialNotes: values.some((v) => !isBlank(v)),
    hasPhotogSection: true,
  };
}

// Two spellings of the processing line: ours and the sorter's.
const PROC_REQ_OPEN = '<b>*ProcReq ';
const SORTER_PROC_REQ_OPEN = '<b> *ProcReq ';

/**
 * Typed notes as text of the one-line processing entry: a run of underscores,
 * "PROCESSING ONLY" or a line break would end the block or the line for every
 * reader, so they are written as entities and read back as typed.
 */
function escapeProcessingText(text: string): string {
  return escapeHtmlText(text)
    .replace(/_{5,}/g, (run) => run.replace(/_/g, '&#95;'))
    .replace(/PROCESSING ONLY/gi, (words) => words.replace(' ', '&#32;'))
    .replace(/\r?\n/g, '&#10;');
}

function processingLine(text: string, open: string): string {
  return `Processing instructions: ${open}${escapeProcessingText(text.trim())}</b><br>`;
}

/** The notes block as the writer emits it, values escaped. */
export function buildPhotogBlock(notes: PhotogNotes): string {
  const line = (f: NotesField, value: string) => `${f.label}: ${escapeHtmlText(value)}<br><br>`;
  const present = NOTES_FIELDS.filter((f) => notes[f.key] != null);
  const rooms = present.filter((f) => f.room);
  let block = '<b>PHOTOG ONLY</b><br><br>';
  for (const f of present) {
    if (f.room || f.key === 'processingInstructions') continue;
    const value = notes[f.key] as string;
    block += line(f, f.key === 'completionTime' ? fromTimeInputValue(value) : value);
  }
  if (rooms.length > 0) {
    block += '<b>Home Measurement</b><br><br><br>';
    for (const f of rooms) block += (f.key === 'kitchen' ? ' ' : '') + line(f, notes[f.key] as string);
  }
  if (notes.processingInstructions != null) block += processingLine(notes.processingInstructions, PROC_REQ_OPEN);
  return block + '*';
}

const WRITER_HEADING = /<b>PHOTOG ONLY<\/b>/i;
const WRITER_TERMINATORS = [
  new RegExp(BR_TAG.source + /\s*_{5,}/.source, 'i'),
  /_{5,}/,
  /<b>PROCESSING ONLY/i,
  /PROCESSING ONLY/i,
];

/** Where the writers splice: from the bold heading up to its terminator or the end of the text. */
function findWriterStretch(description: string): Span | null {
  const heading = earliest(description, 0, [WRITER_HEADING]);
  if (!heading) return null;
  const stop = earliest(description, heading.end, WRITER_TERMINATORS);
  return { index: heading.index, end: stop ? stop.index : description.length };
}

function splice(text: string, at: Span, replacement: string): string {
  return text.slice(0, at.index) + replacement + text.slice(at.end);
}

/**
 * The description with its notes block replaced by the block of `notes`;
 * everything outside the block stays byte for byte. Null without the heading.
 */
export function writePhotogNotes(description: string, notes: PhotogNotes): string | null {
  const stretch = findWriterStretch(description);
  return stretch ? splice(description, stretch, buildPhotogBlock(notes)) : null;
}

function addDays(date: string, days: number): string | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (!m) return null;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const base = new Date(Date.UTC(y, mo - 1, d));
  if (base.getUTCFullYear() !== y || base.getUTCMonth() !== mo - 1 || base.getUTCDate() !== d) return null;
  base.setUTCDate(base.getUTCDate() + days);
  return base.toISOString().slice(0, 10);
}

/**
 * The event's description as the calendar holds it now. The page's copy may be
 * hours old; the fetch window has a fixed offset, so it spans the day before to the day after.
 */
async function readCurrentDescription(invoke: Invoke, event: Pick<CalendarEventSummary, 'id' | 'date'>) {
  const start = addDays(event.date, -1);
  const end = addDays(event.date, 1);
  if (start === null || end === null) throw new Error(`Booking date is not a valid date: ${event.date}`);
  const answer = await invoke<unknown>('fetch_calendar_json', { start, end });
  let events: unknown;
  try {
    events = typeof answer === 'string' ? JSON.parse(answer) : answer;
  } catch {
    throw new Error('The calendar answer could not be read; the notes were not saved.');
  }
  const current = Array.isArray(events)
    ? (events as Array<Partial<CalendarEventSummary> | null>).find((e) => e?.id === event.id)
    : undefined;
  if (!current) throw new Error(`Booking ${event.id} was not found in the calendar; the notes were not saved.`);
  return typeof current.description === 'string' ? current.description : '';
}

/**
 * Writes the notes block into the event as the calendar holds it now, then
 * refreshes. Resolves with the new description; rejects without writing when
 * the event cannot be re-read or has no notes block, and passes command
 * rejections on unchanged.
 */
export async function savePhotogNotes(
  event: Pick<CalendarEventSummary, 'id' | 'date'>,
  notes: PhotogNotes,
  refreshCalendar: () => unknown,
  invoke: Invoke,
): Promise<string> {
  const current = await readCurrentDescription(invoke, event);
  const newDescription = writePhotogNotes(current, notes);
  if (newDescription === null) throw new Error(NOTES_BLOCK_NOT_FOUND);
  await invoke<null>('update_event_description', { eventId: event.id, newDescription });
  await refreshCalendar();
  return newDescription;
}

// ---------------------------------------------------------------------------
// The processing-instructions line alone, as the sorter reads and writes it

/** The processing instructions of the notes block's "Processing instructions:" line, or "" without one. */
export function readProcessingInstructions(description?: string | null): string {
  const block = readNotesBlock(description);
  if (!block) return '';
  const label = earliest(block, 0, [/Processing instructions:/i]);
  if (!label) return '';
  const rest = block.slice(label.end).replace(/^\s+/, '');
  const stop = earliest(rest, 0, [BR_TAG, /\n/]);
  const line = rest.slice(0, stop ? stop.index : rest.length);
  return cleanProcessingInstructions(decodeEntities(stripTags(line), NOTES_ENTITIES));
}

/**
 * Sets only the processing-instructions line of the notes block (the sorter's
 * form, "<b> *ProcReq"); a description without the heading gets a new block at its end.
 */
export function writeProcessingInstructions(description: string, text: string): string {
  const line = processingLine(text, SORTER_PROC_REQ_OPEN);
  const stretch = findWriterStretch(description);
  if (!stretch) return `${description}<br><br><b>PHOTOG ONLY</b><br><br>${line}*`;

  const block = description.slice(stretch.index, stretch.end);
  const label = earliest(block, 0, [/Processing instructions:/i]);
  let newBlock: string;
  if (label) {
    const br = earliest(block, label.end, [BR_TAG]);
    newBlock = splice(block, { index: label.index, end: br ? br.end : block.length }, line);
  } else {
    const star = /\*\s*$/.exec(block);
    newBlock = star ? `${block.slice(0, star.index)}${line}*` : `${block}<br>${line}*`;
  }
  return splice(description, stretch, newBlock);
}

// ---------------------------------------------------------------------------
// Auto fill

export interface ShootCounts {
  /** The photo count of the booking, null when it lists none. */
  photos: number | null;
  /** The aerial count, null when it lists none. */
  aerials: number | null;
}

const PHOTO_COUNT = /(?:Full Shoot|Mini Shoot|Exterior Only|Reshoot|Airbnb\/Lease|Photography|Standard)[:\s]*(\d+)/i;
const AERIAL_COUNT = /(?:Aerial Photos|Aerial Curb Appeal Video and Photo)[:\s]*(\d+)/i;

/** The image and aerial counts that the booking lists, read from the raw description. */
export function readShootCounts(description?: string | null): ShootCounts {
  const count = (re: RegExp) => {
    const m = description ? re.exec(description) : null;
    return m ? Number(m[1]) : null;
  };
  return { photos: count(PHOTO_COUNT), aerials: count(AERIAL_COUNT) };
}

const pad2 = (n: number) => String(n).padStart(2, '0');

/** Half an hour before an end time such as "2:30pm", as HH:MM; null for another form. */
function completionBefore(endTime: string, today: Date): string | null {
  const m = /^(\d+):(\d+)(am|pm)$/i.exec(endTime.trim());
  if (!m) return null;
  let hours = Number(m[1]);
  const pm = (m[3] as string).toLowerCase() === 'pm';
  if (!pm && hours === 12) hours = 0;
  else if (pm && hours < 12) hours += 12;
  const end = new Date(today.getFullYear(), today.getMonth(), today.getDate(), hours, Number(m[2]));
  const done = new Date(end.getTime() - 30 * 60 * 1000);
  return `${pad2(done.getHours())}:${pad2(done.getMinutes())}`;
}

/** Fills the empty fields that the booking and the settings can answer; fields holding text are kept. */
export function autoFillNotes(
  event: Pick<CalendarEventSummary, 'description' | 'endTime'>,
  notes: PhotogNotes,
  defaults: NotesDefaults,
  today: Date = new Date(),
): PhotogNotes {
  const next: PhotogNotes = { ...notes };
  const fill = (key: keyof PhotogNotes, value: string) => {
    if (isBlank(next[key])) next[key] = value;
  };
  const counts = readShootCounts(event.description);
  if (counts.aerials !== null) fill('aerialImages', String(counts.aerials));
  const total = (counts.photos ?? 0) + (counts.aerials ?? 0);
  if (total > 0) {
    fill('imagesShot', String(total));
    fill('totalRaw', String(total * 3));
  }
  fill('reviewed', defaults.defaultReviewed);
  if (event.endTime && isBlank(next.completionTime)) {
    const completion = completionBefore(event.endTime, today);
    if (completion !== null) next.completionTime = completion;
  }
  fill('foNotes', defaults.defaultFONotes);
  fill('processingInstructions', defaults.defaultProcessing);
  return next;
}

// ---------------------------------------------------------------------------
// Completion time: HH:MM in the app, "h:mm AM" in the block

export function toTimeInputValue(text: string): string {
  if (!text) return '';
  const m = /(\d+):(\d+)\s*(AM|PM)/i.exec(text);
  if (!m) return text;
  let hours = Number(m[1]);
  const pm = (m[3] as string).toUpperCase() === 'PM';
  if (!pm && hours === 12) hours = 0;
  else if (pm && hours < 12) hours += 12;
  return `${pad2(hours)}:${m[2]}`;
}

export function fromTimeInputValue(text: string): string {
  if (!text) return '';
  const colon = text.indexOf(':');
  if (colon < 0) return text;
  const hourText = text.slice(0, colon);
  const minutes = text.slice(colon + 1).split(':')[0] as string;
  // A non-numeric hour is left as typed rather than written as "NaN".
  if (hourText === '' || minutes === '' || !/^\d+$/.test(hourText)) return text;
  const hour = Number(hourText);
  return `${hour % 12 === 0 ? 12 : hour % 12}:${minutes} ${hour >= 12 ? 'PM' : 'AM'}`;
}
