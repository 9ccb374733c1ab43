// Which cards of a new event list animate: only small changes do, compared by id.
import type { CalendarEventSummary } from '../booking/bookingText';

export const CALENDAR_ANIMATION_MS = {
  wrapperEnter: 300,
  cardEnter: 600,
  cardEnterDelay: 220,
  cardExit: 280,
  wrapperExit: 300,
  emptyBoxDelay: 580,
  sightingWait: 350,
  child: 380,
  titleDelay: 220,
  locationDelay: 280,
  safetyDelay: 340,
  tagStep: 40,
  tagsDelayWithSafety: 400,
  tagsDelay: 340,
  notesAfterTags: 60,
} as const;

export interface CardPlan {
  /** Ids whose new version waits, collapsed, for its day to be seen. */
  pending: string[];
  /** Old records that stay on as leaving cards. */
  leaving: CalendarEventSummary[];
  /** Ids moved to another date or time: the new version enters only after the old one has left. */
  moved: string[];
}

const NOTHING: CardPlan = { pending: [], leaving: [], moved: [] };

function small(count: number, listLength: number): boolean {
  return count >= 1 && count <= Math.max(3, 0.3 * listLength);
}

/**
 * The animation plan for a new list. `dayShown` tells whether a date has a day
 * card on screen; a moved event is marked moved only when its old date has one
 * and its old version leaves.
 */
export function planCardAnimations(
  previous: readonly CalendarEventSummary[],
  next: readonly CalendarEventSummary[],
  dayShown: (dateKey: string) => boolean,
): CardPlan {
  const before = new Map(previous.map((e) => [e.id, e]));
  const after = new Map(next.map((e) => [e.id, e]));
  const added = next.filter((e) => !before.has(e.id));
  const removed = previous.filter((e) => !after.has(e.id));
  const movedPairs = next
    .map((e) => [before.get(e.id), e] as const)
    .filter((pair): pair is readonly [CalendarEventSummary, CalendarEventSummary] => {
      const [old, now] = pair;
      return old !== undefined && (old.date !== now.date || old.time !== now.time);
    });

  const entering = [...added, ...movedPairs.map(([, now]) => now)];
  const leavingAll = [...removed, ...movedPairs.map(([old]) => old)];
  const enters = previous.length > 0 && small(entering.length, next.length);
  const leaves = small(leavingAll.length, previous.length);
  if (!enters && !leaves) return NOTHING;

  const moved = enters && leaves ? movedPairs.filter(([old]) => dayShown(old.date)).map(([old]) => old.id) : [];
  return {
    pending: enters ? entering.map((e) => e.id) : [],
    // A leaving card is drawn only on a day that is on screen.
    leaving: leaves ? leavingAll.filter((e) => dayShown(e.date)) : [],
    moved,
  };
}

/** The delays inside an entering card, in milliseconds. */
export function childDelays(hasSafetyRow: boolean, tagCount: number) {
  const m = CALENDAR_ANIMATION_MS;
  const firstTag = hasSafetyRow ? m.tagsDelayWithSafety : m.tagsDelay;
  return {
    title: m.titleDelay,
    location: m.locationDelay,
    safety: m.safetyDelay,
    tag: (index: number) => firstTag + index * m.tagStep,
    notesButton: firstTag + tagCount * m.tagStep + m.notesAfterTags,
  };
}
