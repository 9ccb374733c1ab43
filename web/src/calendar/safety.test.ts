import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CalendarEventSummary } from '../booking/bookingText';
import { BLANK_BLOCK, booking, bookingEvent, FILLED_BLOCK, FULL_NOTES } from '../booking/fixtures';
import { buildPhotogBlock } from '../booking/bookingText';
import { LIGHT_THEME } from '../theme/theme';
import {
  isSafetyEligible,
  loadSafetyTiers,
  parseSafetyCache,
  safetyColor,
  SAFETY_SPACING_MS,
  type SafetyCache,
  type SafetyValue,
} from './safety';

const waiting = (id: string, location = `${id} Elm St`) => bookingEvent({ id, location, description: booking(BLANK_BLOCK) });
const complete = booking(buildPhotogBlock(FULL_NOTES).replace('<b>PHOTOG ONLY</b>', ''));

describe('isSafetyEligible', () => {
  it.each([
    ['notes block waiting for notes, with an address', waiting('a'), true],
    ['partly filled notes', bookingEvent({ description: booking(FILLED_BLOCK.replace('Images shot: 30', 'Images shot: ')) }), true],
    ['an address of spaces only is still sent', waiting('a', '   '), true],
    ['complete notes', bookingEvent({ description: complete }), false],
    ['no photographer section', bookingEvent({ description: 'Services:<br>Full Shoot<br>%' }), false],
    ['no address', waiting('a', ''), false],
    ['an availability slot', bookingEvent({ summary: 'Open', description: '' }), false],
    ['a booking titled like a slot', bookingEvent({ summary: 'Open House', description: booking(BLANK_BLOCK) }), true],
  ])('%s', (_name, event, eligible) => {
    expect(isSafetyEligible(event)).toBe(eligible);
  });
});

describe('parseSafetyCache', () => {
  it.each([
    [null, {}],
    ['not json', {}],
    ['[1,2]', {}],
    ['{"a":"red","b":"loading","c":"purple","d":3}', { a: 'red', b: 'loading' }],
  ])('%j', (text, cache) => {
    expect(parseSafetyCache(text)).toEqual(cache);
  });
});

describe('safetyColor', () => {
  const t = LIGHT_THEME;
  it.each<[SafetyValue | undefined, string, boolean]>([
    ['green', t.statusSafe, true],
    ['yellow', t.statusWarning, true],
    ['red', t.statusDanger, true],
    ['unknown', t.tabInactive, false],
    ['loading', t.tabInactive, false],
    ['error', t.tabInactive, false],
    [undefined, t.statusSafe, true],
  ])('%s', (value, colour, glows) => {
    const style = safetyColor(value, t);
    expect(style.backgroundColor).toBe(colour);
    expect(style.boxShadow).toBe(glows ? `0 0 10px ${colour}` : 'none');
    expect([style.width, style.height, style.borderRadius]).toEqual([12, 12, '50%']);
  });
});

interface Lookup {
  address: string;
  at: number;
  resolve(tier: string): void;
  reject(error: unknown): void;
}

function harness(events: CalendarEventSummary[], initial: SafetyCache = {}) {
  const cache = { current: { ...initial } };
  const lookups: Lookup[] = [];
  const stored: Array<[string, SafetyValue]> = [];
  const log = vi.fn();
  const run = loadSafetyTiers({
    events,
    cache,
    store: (id, value) => {
      cache.current = { ...cache.current, [id]: value };
      stored.push([id, value]);
    },
    calculate: (address) =>
      new Promise((resolve, reject) => {
        lookups.push({ address, at: Date.now(), resolve: (tier) => resolve({ tier }), reject });
      }),
    log,
  });
  return { run, cache, lookups, stored, log };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(0);
});
afterEach(() => vi.useRealTimers());

describe('loadSafetyTiers', () => {
  it('looks up one eligible shoot at a time, 350 ms after the previous answer, and stores each tier', async () => {
    const events = [waiting('a'), bookingEvent({ id: 'done', description: complete }), waiting('b'), waiting('c')];
    const h = harness(events);
    expect(h.lookups.map((l) => l.address)).toEqual(['a Elm St']);
    expect(h.cache.current).toEqual({ a: 'loading' });

    vi.advanceTimersByTime(1000);
    h.lookups[0]?.resolve('yellow');
    await vi.advanceTimersByTimeAsync(SAFETY_SPACING_MS - 1);
    expect(h.lookups).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.lookups.map((l) => [l.address, l.at])).toEqual([
      ['a Elm St', 0],
      ['b Elm St', 1350],
    ]);
    h.lookups[1]?.resolve('green');
    await vi.advanceTimersByTimeAsync(SAFETY_SPACING_MS);
    h.lookups[2]?.resolve('unknown');
    await vi.advanceTimersByTimeAsync(SAFETY_SPACING_MS);
    await h.run.done;
    expect(h.cache.current).toEqual({ a: 'yellow', b: 'green', c: 'unknown' });
    expect(h.stored.map(([id]) => id)).toEqual(['a', 'a', 'b', 'b', 'c', 'c']);
  });

  it('skips rated shoots, asks again for errors and for marks left by a cut-short run', async () => {
    const events = [waiting('rated'), waiting('unknown'), waiting('failed'), waiting('cut')];
    const h = harness(events, { rated: 'red', unknown: 'unknown', failed: 'error', cut: 'loading', gone: 'loading', old: 'green' });
    expect(h.cache.current.gone).toBeUndefined();
    expect(h.cache.current.old).toBe('green');
    expect(h.lookups.map((l) => l.address)).toEqual(['failed Elm St']);
    h.lookups[0]?.resolve('green');
    await vi.advanceTimersByTimeAsync(SAFETY_SPACING_MS);
    expect(h.lookups.map((l) => l.address)).toEqual(['failed Elm St', 'cut Elm St']);
  });

  it('a rejected lookup logs and stores "error"; an answer without a known tier counts as rejected', async () => {
    const h = harness([waiting('a'), waiting('b')]);
    h.lookups[0]?.reject('Geocode connection error: timed out');
    await vi.advanceTimersByTimeAsync(SAFETY_SPACING_MS);
    h.lookups[1]?.resolve('purple');
    await vi.advanceTimersByTimeAsync(SAFETY_SPACING_MS);
    await h.run.done;
    expect(h.cache.current).toEqual({ a: 'error', b: 'error' });
    expect(h.log).toHaveBeenCalledWith('Safety API dropped request for a Elm St:', 'Geocode connection error: timed out');
    expect(h.log).toHaveBeenCalledTimes(2);
  });

  it('cancelled while waiting between lookups, it asks nothing more', async () => {
    const h = harness([waiting('a'), waiting('b')]);
    h.lookups[0]?.resolve('green');
    await vi.advanceTimersByTimeAsync(100);
    h.run.cancel();
    await h.run.done;
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.lookups).toHaveLength(1);
    expect(h.cache.current).toEqual({ a: 'green' });
  });

  it('cancelled during a lookup, it drops the answer and leaves the mark for the next run', async () => {
    const events = [waiting('a'), waiting('b')];
    const first = harness(events);
    first.run.cancel();
    first.lookups[0]?.resolve('red');
    await first.run.done;
    expect(first.cache.current).toEqual({ a: 'loading' });

    // The next run removes the mark and asks again, then goes on with the rest.
    const second = harness(events, first.cache.current);
    expect(second.lookups.map((l) => l.address)).toEqual(['a Elm St']);
    second.lookups[0]?.reject('boom');
    await vi.advanceTimersByTimeAsync(SAFETY_SPACING_MS);
    expect(second.lookups.map((l) => l.address)).toEqual(['a Elm St', 'b Elm St']);
  });
});
