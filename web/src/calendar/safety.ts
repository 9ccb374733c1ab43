// Safety tiers of the shoots still waiting for notes: one census lookup at a
// time, 350 ms apart, each rating kept in local storage so a shoot is rated once.
import type { CSSProperties } from 'react';
import { parsePhotogNotes, type CalendarEventSummary } from '../booking/bookingText';
import type { Theme } from '../theme/theme';
import { isAvailabilitySlot } from './period';

export const SAFETY_CACHE_KEY = 'safety_scores_cache';
export const SAFETY_SPACING_MS = 350;

export const SAFETY_TIERS = ['green', 'yellow', 'red', 'unknown'] as const;
export type SafetyTier = (typeof SAFETY_TIERS)[number];
export type SafetyValue = SafetyTier | 'loading' | 'error';
export type SafetyCache = Record<string, SafetyValue>;

const SAFETY_VALUES: readonly string[] = [...SAFETY_TIERS, 'loading', 'error'];

function isSafetyTier(value: unknown): value is SafetyTier {
  return typeof value === 'string' && (SAFETY_TIERS as readonly string[]).includes(value);
}

/** The cache from its stored JSON text; anything unreadable counts as empty, unknown values are dropped. */
export function parseSafetyCache(text: string | null): SafetyCache {
  if (text === null) return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return {};
  }
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return {};
  const cache: SafetyCache = {};
  for (const [id, value] of Object.entries(parsed)) {
    if (typeof value === 'string' && SAFETY_VALUES.includes(value)) cache[id] = value as SafetyValue;
  }
  return cache;
}

/** A shoot that waits for its notes: a notes block that is not complete. */
export function waitsForNotes(event: Pick<CalendarEventSummary, 'description'>): boolean {
  const notes = parsePhotogNotes(event.description);
  return notes.hasPhotogSection && !notes.hasNotes;
}

/** A shoot that waits for notes and has an address is rated. */
export function isSafetyEligible(event: CalendarEventSummary): boolean {
  return !isAvailabilitySlot(event) && waitsForNotes(event) && !!event.location;
}

export interface SafetyRunDeps {
  events: readonly CalendarEventSummary[];
  /** Always the newest cache; the run reads through it. */
  cache: { current: SafetyCache };
  store(id: string, value: SafetyValue): void;
  calculate(address: string): Promise<{ tier?: unknown } | null | undefined>;
  log?(message: string, error: unknown): void;
}

export interface SafetyRun {
  cancel(): void;
  /** Settles when the run has walked the list or has been cancelled. */
  done: Promise<void>;
}

/** One lookup run over the event list; `cancel` stops it and drops its answer in flight. */
export function loadSafetyTiers(deps: SafetyRunDeps): SafetyRun {
  let cancelled = false;
  let wake: (() => void) | undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const pause = () =>
    new Promise<void>((resolve) => {
      wake = resolve;
      timer = setTimeout(resolve, SAFETY_SPACING_MS);
    });

  // Marks left by a run that was cut short are requested again.
  for (const [id, value] of Object.entries(deps.cache.current)) {
    if (value === 'loading') delete deps.cache.current[id];
  }

  async function walk() {
    for (const event of deps.events) {
      if (cancelled) return;
      if (!isSafetyEligible(event)) continue;
      const entry = deps.cache.current[event.id];
      if (entry !== undefined && entry !== 'error') continue;
      deps.store(event.id, 'loading');
      try {
        const answer = await deps.calculate(event.location);
        if (cancelled) return;
        const tier = answer?.tier;
        // An answer without a known tier must not show as a green dot.
        if (!isSafetyTier(tier)) throw new Error(`unexpected safety answer: ${JSON.stringify(answer)}`);
        deps.store(event.id, tier);
      } catch (error) {
        if (cancelled) return;
        (deps.log ?? console.error)(`Safety API dropped request for ${event.location}:`, error);
        deps.store(event.id, 'error');
      }
      if (cancelled) return;
      await pause();
    }
  }

  return {
    cancel() {
      cancelled = true;
      clearTimeout(timer);
      wake?.();
    },
    done: walk(),
  };
}

/** The dot for a cache value: grey without glow while unknown, loading or failed. */
export function safetyColor(value: SafetyValue | undefined, theme: Theme): CSSProperties {
  const grey = value === 'loading' || value === 'error' || value === 'unknown';
  const colour = grey
    ? theme.tabInactive
    : value === 'yellow'
      ? theme.statusWarning
      : value === 'red'
        ? theme.statusDanger
        : theme.statusSafe;
  return {
    width: 12,
    height: 12,
    borderRadius: '50%',
    flexShrink: 0,
    backgroundColor: colour,
    boxShadow: grey ? 'none' : `0 0 10px ${colour}`,
    transition: 'background-color 0.3s, box-shadow 0.3s',
  };
}
