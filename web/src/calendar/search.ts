// Search of the whole calendar: a 500 ms pause in typing, then the backend; when
// that fails, the loaded period. Only the newest request may show its answer.
import type { CalendarEventSummary } from '../booking/bookingText';

export const SEARCH_DEBOUNCE_MS = 500;
export const LOCAL_SEARCH_LIMIT = 15;

/** The loaded events whose summary, location or description holds the text, any letter case. */
export function localSearch(events: readonly CalendarEventSummary[], text: string): CalendarEventSummary[] {
  const q = text.toLowerCase();
  const holds = (value: string | null | undefined) => (value ?? '').toLowerCase().includes(q);
  return events.filter((e) => holds(e.summary) || holds(e.location) || holds(e.description)).slice(0, LOCAL_SEARCH_LIMIT);
}

export interface SearchSnapshot {
  results: CalendarEventSummary[];
  searching: boolean;
}

export interface SearchDeps {
  backend(query: string): Promise<CalendarEventSummary[] | null | undefined>;
  /** The events of the loaded period at the moment the backend fails. */
  loadedEvents(): readonly CalendarEventSummary[];
  onChange(snapshot: SearchSnapshot): void;
  log?(message: string, error: unknown): void;
}

export interface SearchController {
  /** The search box's text changed (typing, or the clear button). */
  setText(text: string): void;
  /** Drops the waiting timer and every answer still to come. */
  dispose(): void;
}

export function createSearchController(deps: SearchDeps): SearchController {
  let timer: ReturnType<typeof setTimeout> | undefined;
  // Each request, and each emptying of the box, takes the next number; an answer
  // counts only while its number is the newest, so an older text never replaces
  // newer results and only the current request ends "searching".
  let current = 0;
  let snapshot: SearchSnapshot = { results: [], searching: false };
  const emit = (next: SearchSnapshot) => {
    snapshot = next;
    deps.onChange(snapshot);
  };

  async function run(text: string) {
    const id = ++current;
    emit({ results: snapshot.results, searching: true });
    let results: CalendarEventSummary[];
    try {
      results = (await deps.backend(text)) ?? [];
    } catch (error) {
      if (id !== current) return;
      (deps.log ?? console.warn)('Backend search failed. Falling back to local week search.', error);
      results = localSearch(deps.loadedEvents(), text);
    }
    if (id === current) emit({ results, searching: false });
  }

  return {
    setText(text) {
      clearTimeout(timer);
      timer = undefined;
      if (text.trim() === '') {
        current++;
        emit({ results: [], searching: false });
        return;
      }
      timer = setTimeout(() => {
        timer = undefined;
        void run(text);
      }, SEARCH_DEBOUNCE_MS);
    },
    dispose() {
      clearTimeout(timer);
      current++;
    },
  };
}
