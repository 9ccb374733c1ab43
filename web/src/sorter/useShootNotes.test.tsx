import { act, cleanup, renderHook } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CalendarEventSummary } from '../booking/bookingText';
import { booking } from '../booking/fixtures';

const calendar = vi.hoisted(() => ({ fetchCalendarEvents: vi.fn() }));
vi.mock('./calendarRange', () => calendar);
const bridge = vi.hoisted(() => ({ invoke: vi.fn(), writeClipboard: vi.fn() }));
vi.mock('./native', () => bridge);

import { useShootNotes, type ShootNotesInput } from './useShootNotes';

const DATE = '3-7-25';
const SHOOT = '1_9am_12_Oak_JaneDoe';
const OTHER = '2_130pm_9_Elm_Bob';

function event(id: string, time: string, description: string, summary = 'Full Shoot'): CalendarEventSummary {
  return { id, summary, date: '2025-03-07', time, endTime: '', location: '', tags: [], description, recurrence: null, recurringEventId: null, startTimestamp: 0 };
}
const SERVICES = '<b>Services:</b><br>Full Shoot: 25<br>Aerial Photos 10<br>';
const NINE = event('nine', '9:00am', SERVICES + booking('<br>Processing instructions: <b> *ProcReq Warm &amp; bright</b><br>*'));
const SLOT = event('slot', '9:00am', '', 'Open');

type Deferred = { resolve(events: CalendarEventSummary[]): void };
const pending: Deferred[] = [];

beforeEach(() => {
  localStorage.clear();
  calendar.fetchCalendarEvents.mockReset();
  bridge.invoke.mockReset();
  bridge.invoke.mockResolvedValue(null);
  calendar.fetchCalendarEvents.mockResolvedValue([SLOT, NINE]);
  vi.spyOn(window, 'alert').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  pending.length = 0;
});

const flush = () => act(async () => {});

type Target = Pick<ShootNotesInput, 'selectedDate' | 'selectedShoot' | 'hasToken'>;

/** The hook with the notes text held as the workspace holds it. */
function show(target: Target) {
  return renderHook(
    (props: Target) => {
      const [processingNotes, setProcessingNotes] = useState('');
      return useShootNotes({ ...props, processingNotes, setProcessingNotes });
    },
    { initialProps: target },
  );
}

describe('reading the target shoot', () => {
  it('takes notes and counts from the booking, not from the slot at the same time', async () => {
    const { result } = show({ selectedDate: DATE, selectedShoot: SHOOT, hasToken: true });
    expect(result.current.checkingNotes).toBe(true);
    await flush();
    expect(calendar.fetchCalendarEvents).toHaveBeenCalledWith('2025-03-07', '2025-03-07');
    expect(result.current).toMatchObject({ processingNotes: 'Warm & bright', checkingNotes: false, hasDraft: false, expectedImages: 25, expectedAerials: 10 });
    expect(localStorage.getItem(`sorter_base_count_${DATE}_${SHOOT}`)).toBe('25');
  });

  it('keeps a stored draft and forgets a count of 0', async () => {
    localStorage.setItem(`sorter_draft_${DATE}_${SHOOT}`, 'my draft');
    localStorage.setItem(`sorter_base_count_${DATE}_${SHOOT}`, '30');
    calendar.fetchCalendarEvents.mockResolvedValue([event('nine', '9:00am', 'Full Shoot: 0<br>' + booking('<br>*'))]);
    const { result } = show({ selectedDate: DATE, selectedShoot: SHOOT, hasToken: true });
    expect(result.current).toMatchObject({ processingNotes: 'my draft', hasDraft: true, checkingNotes: false, expectedImages: 30 });
    await flush();
    expect(result.current).toMatchObject({ processingNotes: 'my draft', expectedImages: null });
    expect(localStorage.getItem(`sorter_base_count_${DATE}_${SHOOT}`)).toBeNull();
  });

  it('drops the answer for a shoot that is no longer the target', async () => {
    calendar.fetchCalendarEvents.mockImplementation(() => new Promise((resolve) => pending.push({ resolve })));
    const view = show({ selectedDate: DATE, selectedShoot: SHOOT, hasToken: true });
    localStorage.setItem(`sorter_aerial_count_${DATE}_${OTHER}`, '4');
    view.rerender({ selectedDate: DATE, selectedShoot: OTHER, hasToken: true });
    expect(view.result.current).toMatchObject({ expectedImages: null, expectedAerials: 4 });
    await act(async () => pending[0]?.resolve([NINE]));
    expect(view.result.current).toMatchObject({ processingNotes: '', expectedImages: null, expectedAerials: 4, checkingNotes: true });
  });

  it('clears everything without a token', async () => {
    const { result } = show({ selectedDate: DATE, selectedShoot: SHOOT, hasToken: false });
    await flush();
    expect(result.current).toMatchObject({ processingNotes: '', expectedImages: null, expectedAerials: null });
    expect(calendar.fetchCalendarEvents).not.toHaveBeenCalled();
  });
});

describe('editing and saving', () => {
  it('keeps a draft per shoot while typing', async () => {
    const { result } = show({ selectedDate: DATE, selectedShoot: SHOOT, hasToken: true });
    await flush();
    act(() => result.current.editNotes('a < b & c'));
    expect(localStorage.getItem(`sorter_draft_${DATE}_${SHOOT}`)).toBe('a < b & c');
    expect(result.current.hasDraft).toBe(true);
    act(() => result.current.editNotes('  '));
    expect(localStorage.getItem(`sorter_draft_${DATE}_${SHOOT}`)).toBeNull();
    expect(result.current.hasDraft).toBe(false);
  });

  it('writes the line into the booking escaped, then drops the draft', async () => {
    const { result } = show({ selectedDate: DATE, selectedShoot: SHOOT, hasToken: true });
    await flush();
    act(() => result.current.editNotes(' a < b & c '));
    await act(() => result.current.saveNotesToCalendar());
    const [cmd, args] = bridge.invoke.mock.calls[0] as [string, { eventId: string; newDescription: string }];
    expect(cmd).toBe('update_event_description');
    expect(args.eventId).toBe('nine');
    expect(args.newDescription).toContain('Processing instructions: <b> *ProcReq a &lt; b &amp; c</b><br>*');
    expect(args.newDescription).not.toContain('Warm');
    expect(localStorage.getItem(`sorter_draft_${DATE}_${SHOOT}`)).toBeNull();
    expect(result.current).toMatchObject({ hasDraft: false, notesSaved: true, savingNotes: false });
  });

  it.each<[string, Partial<Target>, CalendarEventSummary[], string]>([
    ['no target shoot', { selectedShoot: '' }, [NINE], 'Please select a Target Shoot first.'],
    ['no time in the folder name', { selectedShoot: 'loose' }, [NINE], 'Failed to save notes to calendar: Error: Could not extract time from folder name.'],
    ['only a slot at that time', {}, [SLOT], 'Could not find a matching calendar event at 9am on 3-7-25.'],
  ])('refuses to save with %s', async (_name, change, events, alerted) => {
    calendar.fetchCalendarEvents.mockResolvedValue(events);
    const { result } = show({ selectedDate: DATE, selectedShoot: SHOOT, hasToken: true, ...change });
    await flush();
    await act(() => result.current.saveNotesToCalendar());
    expect(window.alert).toHaveBeenCalledWith(alerted);
    expect(bridge.invoke).not.toHaveBeenCalled();
  });

  it('keeps the draft when the booking cannot be written', async () => {
    bridge.invoke.mockRejectedValue('Google API Error: 500');
    const { result } = show({ selectedDate: DATE, selectedShoot: SHOOT, hasToken: true });
    await flush();
    act(() => result.current.editNotes('Sky'));
    await act(() => result.current.saveNotesToCalendar());
    expect(window.alert).toHaveBeenCalledWith('Failed to save notes to calendar: Google API Error: 500');
    expect(localStorage.getItem(`sorter_draft_${DATE}_${SHOOT}`)).toBe('Sky');
    expect(result.current.hasDraft).toBe(true);
  });
});
