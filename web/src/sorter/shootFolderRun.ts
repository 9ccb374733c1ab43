// Setup step 2 "Create": the date and shoot folders of every booking in a
// span of days. Each folder fails alone; a failed calendar read is tried once
// more after a short wait.
import { groupEventsByDate } from '../availability/slots';
import type { CalendarEventSummary } from '../booking/bookingText';
import { dayLabel, errorMessage, MOBILE_BASE, shootFolderName } from '../generator/folderRun';

export const CALENDAR_RETRY_MS = 800;

export interface ShootFolderRunOptions {
  isMobile: boolean;
  outputBaseFolder: string | null;
  start: string;
  end: string;
  includeExtras: boolean;
  autoAerials: boolean;
  autoVideos: boolean;
}

export interface ShootFolderRunPorts {
  fetchRange(start: string, end: string): Promise<string>;
  join(first: string, second: string): Promise<string>;
  generateFolders(args: { outputDir: string; includeExtras: boolean; autoCreateAerials: boolean; autoCreateVideos: boolean }): Promise<unknown>;
  wait(ms: number): Promise<void>;
}

export type ShootFolderRunOutcome = { alert: string } | { created: number };

/** Bookings that get a folder: the firm's block, an address, and not an open slot. */
export function wantsShootFolder(event: Pick<CalendarEventSummary, 'description' | 'location' | 'summary'>): boolean {
  return (
    (event.description ?? '').includes('PHOTOG ONLY') &&
    (event.location ?? '').trim() !== '' &&
    !/^open\b/i.test((event.summary ?? '').trim())
  );
}

async function fetchWithOneRetry(ports: ShootFolderRunPorts, start: string, end: string): Promise<string> {
  try {
    return await ports.fetchRange(start, end);
  } catch (error) {
    console.warn('Calendar read failed, trying once more:', error);
    await ports.wait(CALENDAR_RETRY_MS);
    return ports.fetchRange(start, end);
  }
}

export async function createShootFolders(
  options: ShootFolderRunOptions,
  ports: ShootFolderRunPorts,
): Promise<ShootFolderRunOutcome> {
  if (!options.isMobile && !options.outputBaseFolder) return { alert: 'Please select an output folder (Step 1) first.' };
  if (!options.start || !options.end) return { alert: 'Please select a start and end date.' };
  try {
    const events = JSON.parse(await fetchWithOneRetry(ports, options.start, options.end)) as CalendarEventSummary[];
    const bookings = events.filter(wantsShootFolder);
    if (bookings.length === 0) return { alert: 'No suitable events found in that date range.' };
    const base = options.outputBaseFolder || MOBILE_BASE;
    let created = 0;
    for (const [date, dayEvents] of groupEventsByDate(bookings)) {
      const dateFolder = await ports.join(base, dayLabel(date));
      for (const [index, event] of dayEvents.entries()) {
        const name = shootFolderName(event, index + 1);
        try {
          await ports.generateFolders({
            outputDir: await ports.join(dateFolder, name),
            includeExtras: options.includeExtras,
            autoCreateAerials: options.autoAerials,
            autoCreateVideos: options.autoVideos,
          });
          created++;
        } catch (error) {
          console.error(`Failed to generate folder for ${name}:`, error);
        }
      }
    }
    return { created };
  } catch (error) {
    return { alert: `❌ Generation Error: ${errorMessage(error)}` };
  }
}
