// The calendar screen's hooks: its layout, its search, the safety lookups and
// the scroll to today's card.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { detectMobile } from '../app/tabs';
import type { CalendarEventSummary } from '../booking/bookingText';
import { readText, writeText } from '../session/localStore';
import { calculateSafetyTier, osType, searchCalendarEvents } from './native';
import { loadSafetyTiers, parseSafetyCache, SAFETY_CACHE_KEY, type SafetyCache, type SafetyValue } from './safety';
import { createSearchController, type SearchSnapshot } from './search';

/** Phones and tablets by the os type, with the user-agent fallback; desktop until the lookup has run. */
export function useMobileLayout(decided?: boolean): boolean {
  const [mobile, setMobile] = useState(false);
  useEffect(() => {
    if (decided !== undefined) return;
    setMobile(detectMobile(osType, navigator.userAgent, navigator.maxTouchPoints ?? 0));
  }, [decided]);
  return decided ?? mobile;
}

export interface CalendarSearch extends SearchSnapshot {
  text: string;
  setText(text: string): void;
}

export function useCalendarSearch(calEvents: readonly CalendarEventSummary[]): CalendarSearch {
  const [text, setTextState] = useState('');
  const [snapshot, setSnapshot] = useState<SearchSnapshot>({ results: [], searching: false });
  const events = useRef(calEvents);
  events.current = calEvents;
  const controller = useRef<ReturnType<typeof createSearchController> | null>(null);
  useEffect(() => {
    const c = createSearchController({
      backend: searchCalendarEvents,
      loadedEvents: () => events.current,
      onChange: setSnapshot,
    });
    controller.current = c;
    return () => c.dispose();
  }, []);
  const setText = useCallback((next: string) => {
    setTextState(next);
    controller.current?.setText(next);
  }, []);
  return { text, setText, ...snapshot };
}

/** The tier cache, kept in "safety_scores_cache", and the lookup run over the loaded events. */
export function useSafetyTiers(calEvents: readonly CalendarEventSummary[], isOfflineMode: boolean, calLoading: boolean) {
  const [cache, setCache] = useState<SafetyCache>(() => parseSafetyCache(readText(SAFETY_CACHE_KEY)));
  const cacheRef = useRef(cache);
  const store = useCallback((id: string, value: SafetyValue) => {
    cacheRef.current = { ...cacheRef.current, [id]: value };
    setCache(cacheRef.current);
    writeText(SAFETY_CACHE_KEY, JSON.stringify(cacheRef.current));
  }, []);
  // A refresh that brings the same events back is no change: it must not cut
  // short a lookup and send it a second time.
  const events = useRef(calEvents);
  events.current = calEvents;
  const signature = useMemo(
    () => JSON.stringify(calEvents.map((e) => [e.id, e.summary, e.location, e.description])),
    [calEvents],
  );
  useEffect(() => {
    if (isOfflineMode || calLoading) return;
    const run = loadSafetyTiers({ events: events.current, cache: cacheRef, store, calculate: calculateSafetyTier });
    return run.cancel;
  }, [signature, isOfflineMode, calLoading, store]);
  return cache;
}

export const TODAY_LOOK_MS = 50;
export const TODAY_LOOKS = 41;

/** Once loading is over, looks for "today-card" every 50 ms and scrolls it to the top; gives up after 41 looks. */
export function useTodayScroll(calLoading: boolean): () => void {
  const [requested, setRequested] = useState(false);
  useEffect(() => {
    if (!requested || calLoading) return;
    let looks = 0;
    const timer = setInterval(() => {
      looks++;
      const card = document.getElementById('today-card');
      if (card) card.scrollIntoView({ behavior: 'smooth', block: 'start' });
      if (card || looks >= TODAY_LOOKS) {
        clearInterval(timer);
        setRequested(false);
      }
    }, TODAY_LOOK_MS);
    return () => clearInterval(timer);
  }, [requested, calLoading]);
  return useCallback(() => setRequested(true), []);
}
