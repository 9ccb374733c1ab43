// The bookkeeping of the card animations: new cards wait collapsed until their
// day is on screen, leaving cards stay until they have slid out, and a moved
// shoot enters its new place only after its old version has left.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { CalendarEventSummary } from '../booking/bookingText';
import { CALENDAR_ANIMATION_MS, planCardAnimations } from './cardDiff';

export type CardPhase = 'pending' | 'entering' | 'idle';

export interface LeavingCard {
  event: CalendarEventSummary;
  /** The slide-out has started. */
  running: boolean;
}

export interface CardAnimations {
  phase(id: string): CardPhase;
  leavingOn(dateKey: string): LeavingCard[];
  /** Callback ref of a day card, by date key. */
  dayRef(dateKey: string): (element: HTMLElement | null) => void;
  onAnimationEnd(id: string, animationName: string, leaving: boolean): void;
}

interface AnimationState {
  pending: Set<string>;
  entering: Set<string>;
  exiting: Map<string, CalendarEventSummary>;
  exitRunning: Set<string>;
  moved: Set<string>;
}

const emptyState = (): AnimationState => ({
  pending: new Set(),
  entering: new Set(),
  exiting: new Map(),
  exitRunning: new Set(),
  moved: new Set(),
});

const VISIBLE_SHARE = 0.1;

export function useCardAnimations(events: readonly CalendarEventSummary[], shownDates: readonly string[]): CardAnimations {
  const [state, setState] = useState<AnimationState>(emptyState);
  const stateRef = useRef(state);
  stateRef.current = state;
  const previous = useRef<readonly CalendarEventSummary[]>(events);
  const eventsRef = useRef(events);
  eventsRef.current = events;
  const shown = useRef(new Set(shownDates));
  shown.current = new Set(shownDates);
  const dayElements = useRef(new Map<string, HTMLElement>());
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());
  const observer = useRef<IntersectionObserver | null>(null);
  const watching = useRef(new Set<string>());

  const update = useCallback((change: (draft: AnimationState) => void) => {
    setState((current) => {
      const draft: AnimationState = {
        pending: new Set(current.pending),
        entering: new Set(current.entering),
        exiting: new Map(current.exiting),
        exitRunning: new Set(current.exitRunning),
        moved: new Set(current.moved),
      };
      change(draft);
      return draft;
    });
  }, []);

  // 350 ms after a sighting (a newer one restarts the wait) the day's cards move.
  const startDay = useCallback(
    (dateKey: string) => {
      clearTimeout(timers.current.get(dateKey));
      timers.current.set(
        dateKey,
        setTimeout(() => {
          timers.current.delete(dateKey);
          const dateOf = new Map(eventsRef.current.map((e) => [e.id, e.date]));
          update((draft) => {
            for (const id of draft.pending) {
              if (dateOf.get(id) === dateKey && !draft.moved.has(id)) {
                draft.pending.delete(id);
                draft.entering.add(id);
              }
            }
            for (const [id, old] of draft.exiting) if (old.date === dateKey) draft.exitRunning.add(id);
          });
        }, CALENDAR_ANIMATION_MS.sightingWait),
      );
    },
    [update],
  );

  const watch = useCallback(
    (dateKey: string) => {
      const element = dayElements.current.get(dateKey);
      if (!element) return;
      if (typeof IntersectionObserver === 'undefined') {
        startDay(dateKey);
        return;
      }
      if (!observer.current) {
        observer.current = new IntersectionObserver(
          (entries) => {
            for (const entry of entries) {
              if (!entry.isIntersecting || entry.intersectionRatio < VISIBLE_SHARE) continue;
              const key = (entry.target as HTMLElement).dataset.dateKey;
              observer.current?.unobserve(entry.target);
              if (key) {
                watching.current.delete(key);
                startDay(key);
              }
            }
          },
          { threshold: VISIBLE_SHARE },
        );
      }
      watching.current.add(dateKey);
      observer.current.observe(element);
    },
    [startDay],
  );

  useLayoutEffect(() => {
    const before = previous.current;
    previous.current = events;
    if (before === events) return;
    const plan = planCardAnimations(before, events, (key) => shown.current.has(key));
    const ids = new Set(events.map((e) => e.id));
    const days = new Set<string>();
    const dateOf = new Map(events.map((e) => [e.id, e.date]));
    update((draft) => {
      for (const set of [draft.pending, draft.entering, draft.moved]) for (const id of set) if (!ids.has(id)) set.delete(id);
      for (const id of plan.pending) {
        draft.pending.add(id);
        draft.entering.delete(id);
        const date = dateOf.get(id);
        if (date) days.add(date);
      }
      for (const old of plan.leaving) {
        draft.exiting.set(old.id, old);
        draft.exitRunning.delete(old.id);
        days.add(old.date);
      }
      for (const id of plan.moved) draft.moved.add(id);
    });
    for (const day of days) watch(day);
  }, [events, update, watch]);

  useEffect(
    () => () => {
      observer.current?.disconnect();
      for (const timer of timers.current.values()) clearTimeout(timer);
    },
    [],
  );

  const dayRefs = useRef(new Map<string, (element: HTMLElement | null) => void>());
  const dayRef = useCallback(
    (dateKey: string) => {
      let ref = dayRefs.current.get(dateKey);
      if (!ref) {
        ref = (element: HTMLElement | null) => {
          const before = dayElements.current.get(dateKey);
          if (before && before !== element && watching.current.has(dateKey)) observer.current?.unobserve(before);
          if (element) dayElements.current.set(dateKey, element);
          else dayElements.current.delete(dateKey);
        };
        dayRefs.current.set(dateKey, ref);
      }
      return ref;
    },
    [],
  );

  const onAnimationEnd = useCallback(
    (id: string, animationName: string, leaving: boolean) => {
      if (!leaving && animationName === 'calEventEnter') {
        update((draft) => {
          draft.entering.delete(id);
        });
      } else if (leaving && animationName === 'calEventWrapperExit') {
        const wasMoved = stateRef.current.moved.has(id);
        update((draft) => {
          draft.exiting.delete(id);
          draft.exitRunning.delete(id);
          draft.moved.delete(id);
        });
        const now = eventsRef.current.find((e) => e.id === id);
        if (wasMoved && now) watch(now.date);
      }
    },
    [update, watch],
  );

  const phase = useCallback(
    (id: string): CardPhase => (state.pending.has(id) ? 'pending' : state.entering.has(id) ? 'entering' : 'idle'),
    [state],
  );
  const leavingOn = useCallback(
    (dateKey: string) =>
      [...state.exiting.values()]
        .filter((e) => e.date === dateKey)
        .map((event) => ({ event, running: state.exitRunning.has(event.id) })),
    [state],
  );
  return { phase, leavingOn, dayRef, onAnimationEnd };
}
