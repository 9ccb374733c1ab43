// The root's calendar loader: the token check, the 4,000 ms race against a slow
// network, the event cache and the silent refresh with its one retry.
import type { CalendarEventSummary } from '../booking/bookingText';
import { invoke } from '../app/native';
import { type CalendarView, fetchPeriod } from '../app/week';
import { writeText } from './localStore';
import { expireSession } from './expireSession';
import { callWithRenewal } from './renewal';

export const CACHED_EVENTS_KEY = 'cached_cal_events';
export const SLOW_NETWORK = 'SLOW_NETWORK';
export const SLOW_NETWORK_MS = 4000;
const VISIBLE_FETCH_DELAY_MS = 50;

function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// The records fetch_calendar_json answers, as the calendar screens read them.
export type CalendarEvent = CalendarEventSummary;

export interface CalendarLoaderHost {
  isMobile(): boolean;
  isOnline(): boolean;
  /** The newest `currentWeekStart`, read when a run starts. */
  weekStart(): Date;
  calendarView(): CalendarView;
  setTokenExists(value: boolean): void;
  setCalLoading(value: boolean): void;
  setSessionExpired(value: boolean): void;
  setSlowNetwork(value: boolean): void;
  setCalEvents(events: CalendarEvent[]): void;
}

export interface CalendarLoader {
  /** Settles once the token check has answered and the run has been started. */
  fetchCalendar(silent?: boolean): Promise<void>;
}

function raceSlowNetwork<T>(work: Promise<T>): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(SLOW_NETWORK)), SLOW_NETWORK_MS);
    work.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

function isSlowNetwork(error: unknown): boolean {
  return error instanceof Error && error.message === SLOW_NETWORK;
}

export function createCalendarLoader(host: CalendarLoaderHost): CalendarLoader {
  // Runs are numbered as they start; an answer is applied only while no later run
  // has applied its own, so a slow fetch of one period never replaces a newer one.
  let lastStarted = 0;
  let lastApplied = 0;

  async function run(silent: boolean): Promise<void> {
    const runNumber = ++lastStarted;
    const { start, end } = fetchPeriod(host.weekStart(), host.calendarView());
    if (!silent) console.log(`[Frontend] Fetching calendar: ${start} -> ${end}`);
    let attempts = 0;
    const fetchOnce = async () => {
      // The retry after a renewal waits like a visible fetch does.
      if (attempts++ > 0 && !silent) await delay(VISIBLE_FETCH_DELAY_MS);
      try {
        return await raceSlowNetwork(invoke<string>('fetch_calendar_json', { start, end }));
      } catch (error) {
        console.error('Failed to fetch calendar:', error);
        throw error;
      }
    };
    let answered = false;
    try {
      const text = await callWithRenewal(fetchOnce, { onRefused: () => expireSession(host) });
      answered = true;
      host.setSlowNetwork(false);
      const events: unknown = JSON.parse(text);
      if (!Array.isArray(events)) throw new Error('calendar answer is not a list of events');
      if (runNumber > lastApplied) {
        lastApplied = runNumber;
        host.setCalEvents(events as CalendarEvent[]);
        writeText(CACHED_EVENTS_KEY, JSON.stringify(events));
      }
      host.setSessionExpired(false);
    } catch (error) {
      if (answered) console.error('Failed to fetch calendar:', error);
      if (isSlowNetwork(error)) {
        console.warn('⏱️ Network is too slow. Snapping to offline mode.');
        host.setSlowNetwork(true);
      }
    } finally {
      if (!silent) host.setCalLoading(false);
    }
  }

  function schedule(silent: boolean, start: () => Promise<void>): void {
    if (silent) void start();
    else setTimeout(() => void start(), VISIBLE_FETCH_DELAY_MS);
  }

  async function fetchCalendar(silent = false): Promise<void> {
    if (host.isMobile() && !host.isOnline()) return;
    let exists: boolean;
    try {
      exists = await invoke<boolean>('check_token_exists');
    } catch (error) {
      console.error('Failed to fetch calendar:', error);
      return;
    }
    host.setTokenExists(exists);
    if (!exists) return;
    if (!silent) host.setCalLoading(true);
    host.setSessionExpired(false);
    schedule(silent, () => run(silent));
  }

  return { fetchCalendar };
}
