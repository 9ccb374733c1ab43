import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CalendarEventSummary } from '../booking/bookingText';
import { bookingEvent } from '../booking/fixtures';
import { createSearchController, localSearch, type SearchSnapshot } from './search';

interface Pending {
  query: string;
  resolve(events: CalendarEventSummary[] | null): void;
  reject(error: unknown): void;
}

function harness(loaded: CalendarEventSummary[] = []) {
  const requests: Pending[] = [];
  const snapshots: SearchSnapshot[] = [];
  const log = vi.fn();
  const controller = createSearchController({
    backend: (query) =>
      new Promise((resolve, reject) => {
        requests.push({ query, resolve, reject });
      }),
    loadedEvents: () => loaded,
    onChange: (s) => snapshots.push(s),
    log,
  });
  const last = () => snapshots[snapshots.length - 1];
  const ids = () => last()?.results.map((e) => e.id);
  return { controller, requests, snapshots, last, ids, log };
}

const hit = (id: string) => bookingEvent({ id, summary: `Shoot ${id}` });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('calendar search', () => {
  it('sends only the last text, as typed, 500 ms after the last change', async () => {
    const h = harness();
    h.controller.setText('sm');
    await vi.advanceTimersByTimeAsync(499);
    h.controller.setText('Smith ');
    await vi.advanceTimersByTimeAsync(499);
    expect(h.requests).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.requests.map((r) => r.query)).toEqual(['Smith ']);
    expect(h.last()?.searching).toBe(true);
    h.requests[0]?.resolve([hit('a')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(h.last()).toEqual({ results: [hit('a')], searching: false });
  });

  it('a blank text clears the results at once and sends nothing', async () => {
    const h = harness();
    h.controller.setText('smith');
    await vi.advanceTimersByTimeAsync(500);
    h.requests[0]?.resolve([hit('a')]);
    await vi.advanceTimersByTimeAsync(0);
    h.controller.setText('   ');
    expect(h.last()).toEqual({ results: [], searching: false });
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.requests).toHaveLength(1);
  });

  it('an answer for an older text never replaces newer results, and only the current request ends searching', async () => {
    const h = harness();
    h.controller.setText('smi');
    await vi.advanceTimersByTimeAsync(500);
    h.controller.setText('smith');
    await vi.advanceTimersByTimeAsync(500);
    const [older, newer] = h.requests;

    older?.resolve([hit('old')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(h.last()?.searching).toBe(true);
    expect(h.ids()).toEqual([]);

    newer?.resolve([hit('new')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(h.last()).toEqual({ results: [hit('new')], searching: false });

    // Answers that come after the newest one change nothing either.
    older?.resolve([hit('late')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(h.ids()).toEqual(['new']);
  });

  it('keeps the earlier results listed while a newer request runs', async () => {
    const h = harness();
    h.controller.setText('smith');
    await vi.advanceTimersByTimeAsync(500);
    h.requests[0]?.resolve([hit('a')]);
    await vi.advanceTimersByTimeAsync(0);
    h.controller.setText('smithers');
    await vi.advanceTimersByTimeAsync(500);
    expect(h.last()).toEqual({ results: [hit('a')], searching: true });
  });

  it('an answer that arrives after the box was emptied is dropped', async () => {
    const h = harness();
    h.controller.setText('smith');
    await vi.advanceTimersByTimeAsync(500);
    h.controller.setText('');
    h.requests[0]?.resolve([hit('a')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(h.last()).toEqual({ results: [], searching: false });
  });

  it('falls back to the loaded period with the text of the failed request', async () => {
    const loaded = [
      bookingEvent({ id: 'x', summary: 'Twilight at the Smith house', description: '' }),
      bookingEvent({ id: 'y', summary: 'Other', location: '9 Elm', description: '' }),
    ];
    const h = harness(loaded);
    h.controller.setText('SMITH');
    await vi.advanceTimersByTimeAsync(500);
    h.requests[0]?.reject('Google API Search Error: 500');
    await vi.advanceTimersByTimeAsync(0);
    expect(h.log).toHaveBeenCalledWith('Backend search failed. Falling back to local week search.', 'Google API Search Error: 500');
    expect(h.last()).toEqual({ results: [loaded[0]], searching: false });
  });

  it('a failed older request does not replace the results of a newer one with its fallback', async () => {
    const h = harness([bookingEvent({ id: 'local', summary: 'smi local' })]);
    h.controller.setText('smi');
    await vi.advanceTimersByTimeAsync(500);
    h.controller.setText('smith');
    await vi.advanceTimersByTimeAsync(500);
    h.requests[1]?.resolve([hit('new')]);
    await vi.advanceTimersByTimeAsync(0);
    h.requests[0]?.reject('offline');
    await vi.advanceTimersByTimeAsync(0);
    expect(h.ids()).toEqual(['new']);
    expect(h.log).not.toHaveBeenCalled();
  });

  it('a null answer lists nothing', async () => {
    const h = harness();
    h.controller.setText('smith');
    await vi.advanceTimersByTimeAsync(500);
    h.requests[0]?.resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(h.last()).toEqual({ results: [], searching: false });
  });

  it('dispose drops the waiting timer and the answer in flight', async () => {
    const h = harness();
    h.controller.setText('smith');
    await vi.advanceTimersByTimeAsync(500);
    h.controller.setText('smithers');
    h.controller.dispose();
    h.requests[0]?.resolve([hit('a')]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.requests).toHaveLength(1);
    expect(h.ids()).toEqual([]);
  });
});

describe('localSearch', () => {
  const events = Array.from({ length: 20 }, (_, i) =>
    bookingEvent({
      id: `e${i}`,
      summary: i === 7 ? 'Twilight ELM Court' : `Shoot ${i}`,
      location: i < 5 ? 'Oak Ave' : 'Elm St',
      description: i === 2 ? 'Gate code on the elm tree' : '',
    }),
  );
  const ids = (text: string) => localSearch(events, text).map((e) => e.id);

  it('matches summary, location or description in any case, in list order, the first 15', () => {
    expect(ids('eLm')).toEqual(['e2', ...Array.from({ length: 14 }, (_, i) => `e${i + 5}`)]);
  });

  it.each([
    ['the description', 'elm tree', ['e2']],
    ['the summary', 'twilight', ['e7']],
    ['the text as typed, spaces included', 'elm st ', []],
  ])('matches %s', (_name, text, expected) => {
    expect(ids(text)).toEqual(expected);
  });
});
