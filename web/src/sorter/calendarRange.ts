// The sorter's calendar read: `fetch_calendar_json` through the shared token
// renewal. A refused renewal signs out of the calendar alone (the token file
// goes; the notification server is not told) and reads as an expired session.
import { callWithRenewal, SessionExpiredError } from '../session/renewal';
import { invoke } from './native';

export const SESSION_EXPIRED = 'Session expired. Please sign in again.';

async function signOutOfCalendar(): Promise<void> {
  try {
    await invoke('logout_google');
  } catch {
    // The token file may be gone already; signed out either way.
  }
}

/** The calendar's JSON text for the days start..end (YYYY-MM-DD). */
export async function fetchCalendarRange(start: string, end: string): Promise<string> {
  try {
    return await callWithRenewal(() => invoke<string>('fetch_calendar_json', { start, end }), {
      onRefused: signOutOfCalendar,
    });
  } catch (error) {
    if (error instanceof SessionExpiredError) throw new Error(SESSION_EXPIRED);
    throw error;
  }
}

/** The events of the days start..end. */
export async function fetchCalendarEvents<T>(start: string, end: string): Promise<T[]> {
  const events: unknown = JSON.parse(await fetchCalendarRange(start, end));
  if (!Array.isArray(events)) throw new Error('calendar answer is not a list of events');
  return events as T[];
}
