import type { CalendarEventSummary } from '../booking/bookingText';
import { groupEventsByDate } from '../availability/slots';
import { SessionExpiredError } from '../session/renewal';
import { buildShootFolderName } from './shootFolderName';

export const PHOTOG_MARKER = '<b>PHOTOG ONLY</b>';
export const MOBILE_BASE = 'MOBILE_SANDBOX';
const AERIAL_MARK = '__AERIAL';
const VIDEO_MARK = '__VIDEO';

export interface FolderRunOptions {
  startDate: string;
  endDate: string;
  selectedPath: string | null;
  isMobile: boolean;
  includeExtras: boolean;
  autoAerials: boolean;
  autoVideos: boolean;
}

export interface FolderRunPorts {
  /** A calendar command, sent through the session's token renewal. */
  calendar<T>(cmd: string, args: Record<string, unknown>): Promise<T>;
  invoke<T>(cmd: string, args: Record<string, unknown>): Promise<T>;
  join(first: string, second: string): Promise<string>;
}

/** What a run ends with: the result lines, or the alert to show instead. */
export type FolderRunOutcome = { lines: string[] } | { alert: string };

/** The day folder label of a YYYY-MM-DD date: month-day-two-digit-year without leading zeros. */
export function dayLabel(date: string): string {
  const [year, month, day] = date.split('-');
  return `${Number(month)}-${Number(day)}-${year.slice(-2)}`;
}

export function isFirmBooking(event: Pick<CalendarEventSummary, 'description'>): boolean {
  return !!event.description && event.description.includes(PHOTOG_MARKER);
}

export function shootFolderName(event: CalendarEventSummary, number: number): string {
  let name = `${number}_${buildShootFolderName(event)}`;
  const tags = event.tags ?? [];
  if (tags.includes('Aerials')) name += AERIAL_MARK;
  if (tags.includes('Video')) name += VIDEO_MARK;
  return name;
}

export function errorMessage(error: unknown): string {
  if (typeof error === 'string') return error;
  const message = (error as { message?: unknown } | null)?.message;
  return typeof message === 'string' ? message : 'Unknown error';
}

const LOGIN_EXPIRED = '🔑 Login expired. Please re-authenticate.';

export function failureAlert(message: string): string {
  if (message.toLowerCase().includes('token') || message.includes('expired')) return LOGIN_EXPIRED;
  return `❌ Error:\n${message}`;
}

/** The alert that stops a run before anything is sent, or null when the inputs will do. */
export function inputProblem(options: FolderRunOptions): string | null {
  if (!options.isMobile && !options.selectedPath) return 'Please select an output folder first.';
  if (!options.startDate || !options.endDate) return 'Please select both a start and end date.';
  return null;
}

/** Checks the inputs, fetches the bookings and creates each shoot folder, one after the other. */
export async function generateShootFolders(options: FolderRunOptions, ports: FolderRunPorts): Promise<FolderRunOutcome> {
  const problem = inputProblem(options);
  if (problem) return { alert: problem };
  try {
    const answer = await ports.calendar<string>('fetch_calendar_json', { start: options.startDate, end: options.endDate });
    const events = JSON.parse(answer) as CalendarEventSummary[];
    const booked = events.filter(isFirmBooking);
    if (booked.length === 0) return { alert: 'No suitable events found with the selected dates.' };
    const base = options.selectedPath || MOBILE_BASE;
    const lines: string[] = [];
    for (const [date, dayEvents] of groupEventsByDate(booked)) {
      const label = dayLabel(date);
      const dayFolder = await ports.join(base, label);
      for (const [index, event] of dayEvents.entries()) {
        const name = shootFolderName(event, index + 1);
        const outputDir = await ports.join(dayFolder, name);
        await ports.invoke<string>('generate_folders', {
          outputDir,
          includeExtras: options.includeExtras,
          autoCreateAerials: options.autoAerials,
          autoCreateVideos: options.autoVideos,
        });
        lines.push(`${label} / ${name.replaceAll(AERIAL_MARK, '').replaceAll(VIDEO_MARK, '')}`);
      }
    }
    return { lines };
  } catch (error) {
    console.error('Folder generation failed:', error);
    // A refused renewal has signed out already; the run only says so.
    if (error instanceof SessionExpiredError) return { alert: LOGIN_EXPIRED };
    return { alert: failureAlert(errorMessage(error)) };
  }
}
