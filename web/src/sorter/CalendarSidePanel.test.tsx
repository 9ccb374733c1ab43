import { act, cleanup, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CalendarEventSummary } from '../booking/bookingText';
import { makeTheme } from '../theme/theme';

const calendar = vi.hoisted(() => ({ fetchCalendarEvents: vi.fn() }));
vi.mock('./calendarRange', () => calendar);
const bridge = vi.hoisted(() => ({ writeClipboard: vi.fn() }));
vi.mock('./native', () => bridge);

import { CalendarSidePanel, sidePanelErrorHint } from './CalendarSidePanel';
import { type TodaysShoots, useTodaysShoots } from './useTodaysShoots';

const theme = makeTheme(false);
afterEach(() => {
  cleanup();
  localStorage.clear();
});

function shoot(id: string, time: string, summary: string): CalendarEventSummary {
  return { id, summary, date: '2025-03-05', time, endTime: '11:00am', location: `${id} Main St`, tags: ['Aerials'], description: '', recurrence: null, recurringEventId: null, startTimestamp: 0 };
}

function panel(state: Partial<TodaysShoots>): TodaysShoots {
  return {
    calendarPanelOpen: true,
    todaysShoots: [],
    shootsLoading: false,
    shootsError: null,
    sortAscending: true,
    copiedKey: null,
    toggleCalendarPanel: vi.fn(),
    toggleSortOrder: vi.fn(),
    loadTodaysShoots: vi.fn(async () => {}),
    copyText: vi.fn(),
    ...state,
  };
}

describe('the side panel', () => {
  it.each<[string, string]>([
    ['Session expired. Please sign in again.', 'Sign in to Google Calendar in the Calendar tab.'],
    ['Token retrieval failed: auth flow disabled', 'Sign in to Google Calendar in the Calendar tab.'],
    ['Google API Error: 500 Backend Error', 'Google API Error: 500 Backend Error'],
  ])('after "%s" shows "%s"', (error, hint) => {
    expect(sidePanelErrorHint(error)).toBe(hint);
    render(<CalendarSidePanel theme={theme} shoots={panel({ shootsError: error })} />);
    expect(screen.getByRole('alert').textContent).toBe(`Could not load calendar${hint}`);
  });

  it('shows the shoots in order or reversed, with their copy buttons', () => {
    const shoots = panel({ todaysShoots: [shoot('9', '9:00am', 'Early'), shoot('2', '2:00pm', 'Late')], sortAscending: false });
    render(<CalendarSidePanel theme={theme} shoots={shoots} />);
    expect(screen.getAllByTestId('todays-shoot').map((e) => e.textContent?.includes('Late'))).toEqual([true, false]);
    expect(screen.getByTitle('Sorted: Latest first — click for earliest first').textContent).toBe('↓');
    fireEvent.click(screen.getAllByTitle('Copy address')[0] as HTMLElement);
    expect(shoots.copyText).toHaveBeenCalledWith('address-2', '2 Main St');
  });

  it.each<[string, Partial<TodaysShoots>, string]>([
    ['loading', { shootsLoading: true }, 'Loading events...'],
    ['an empty day', {}, 'No shoots scheduled for today.'],
  ])('says so while %s', (_name, state, text) => {
    render(<CalendarSidePanel theme={theme} shoots={panel(state)} />);
    expect(screen.getByText(text)).toBeTruthy();
  });
});

describe('useTodaysShoots', () => {
  it('reads the calendar when first opened, not again while it holds shoots, and keeps the sort order', async () => {
    calendar.fetchCalendarEvents.mockResolvedValue([shoot('open', '8:00am', 'Open'), shoot('9', '9:00am', 'Full Shoot')]);
    const { result } = renderHook(() => useTodaysShoots());
    await act(async () => result.current.toggleCalendarPanel());
    expect(result.current.todaysShoots.map((s) => s.id)).toEqual(['9']);
    act(() => result.current.toggleCalendarPanel());
    await act(async () => result.current.toggleCalendarPanel());
    expect(calendar.fetchCalendarEvents).toHaveBeenCalledTimes(1);
    act(() => result.current.toggleSortOrder());
    expect(localStorage.getItem('sorter_cal_sort_asc')).toBe('false');
    expect(renderHook(() => useTodaysShoots()).result.current.sortAscending).toBe(false);
  });

  it('keeps the error text of a failed read', async () => {
    calendar.fetchCalendarEvents.mockRejectedValue(new Error('Session expired. Please sign in again.'));
    const { result } = renderHook(() => useTodaysShoots());
    await act(async () => result.current.toggleCalendarPanel());
    expect(result.current).toMatchObject({ shootsError: 'Session expired. Please sign in again.', shootsLoading: false });
  });
});
