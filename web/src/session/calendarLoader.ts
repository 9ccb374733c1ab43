// The root's calendar loader: the token check, the 4,000 ms race against a slow
// network, the event cache and the silent refresh with its one retry.
import type { CalendarEventSummary } from '../booking/bookingText';
import { invoke } from '../app/native';
import { type CalendarView, fetchPeriod } from '../app/week';
import { writeText } from './localStore';
import { expireSession } from './expireSession';
import { callWithRenewal, SessionExpiredError } from './renewal';

export const CACHED_EVENTS_KEY = 'cached_cal_events';
export const SLOW_NETWORK = 'SLOW_NETWORK';
export const SLOW_NETWORK_MS = 4000;
const VISIBLE_FETCH_DELAY_MS = 50;

function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// The records fetch_calendar_json answers, as the calendar screens read them.
export type CalendarEvent = CalendarEventSummary;

/**
 * A failed load the calendar screen shows: "unloaded" when the period has
 * never loaded (its days are unknown, not free), "refresh" when the shown
 * events stay and only the refresh failed.
 */
export interface CalendarLoadError {
  kind: 'unloaded' | 'refresh';
  message: string;
}

/** The error in words: a time-out says so. */
export function loadErrorText(error: unknown): string {
  if (isSlowNetwork(error)) return `The calendar did not answer within ${SLOW_NETWORK_MS / 1000} seconds.`;
  const text = error instanceof Error ? error.message : String(error);
  return `The calendar could not be loaded: ${text}`;
}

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
  setCalError?(error: CalendarLoadError | null): void;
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
  // The periods that loaded at least once since the page started.
  const loaded = new Set<string>();

  async function run(silent: boolean): Promise<void> {
    const runNumber = ++lastStarted;
    const { start, end } = fetchPeriod(host.weekStart(), host.calendarView());
    if (!silent) console.log(`[Frontend] Fetching calendar: ${start} -> ${end}`);
    // A load the user asked for starts afresh; a background one keeps what is shown.
    if (!silent) host.setCalError?.(null);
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
        host.setCalError?.(null);
      }
      loaded.add(`${start}|${end}`);
      host.setSessionExpired(false);
    } catch (error) {
      const expired = error instanceof SessionExpiredError;
      // Failed attempts were logged as they failed; what failed after an answer is logged here.
      if (answered) console.error('Failed to fetch calendar:', error);
      if (isSlowNetwork(error)) {
        console.warn('⏱️ Network is too slow. Snapping to offline mode.');
        host.setSlowNetwork(true);
      }
      // Only the newest run speaks for the shown period; the phone's offline
      // mode shows its cached events as before; an expired session shows the sign-in.
      const offline = host.isMobile() && isSlowNetwork(error);
      if (runNumber === lastStarted && !offline) {
        const kind = loaded.has(`${start}|${end}`) ? 'refresh' : 'unloaded';
        host.setCalError?.(expired ? null : { kind, message: loadErrorText(error) });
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
