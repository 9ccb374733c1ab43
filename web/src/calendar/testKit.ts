// Props and fixtures shared by the calendar's component tests.
import { vi } from 'vitest';
import { formatDateKey } from '../app/week';
import type { CalendarEventSummary } from '../booking/bookingText';
import { BLANK_BLOCK, booking, bookingEvent, FULL_NOTES } from '../booking/fixtures';
import { buildPhotogBlock } from '../booking/bookingText';
import { LIGHT_THEME } from '../theme/theme';
import type { CalendarTabProps } from './CalendarTab';

/** The reference day of the tests: Wednesday 5 March 2025, also "today". */
export const TODAY = '2025-03-05';

/** A booking whose notes are complete. */
export const COMPLETE_NOTES = booking(buildPhotogBlock(FULL_NOTES).replace('<b>PHOTOG ONLY</b>', ''));

export function shoot(id: string, fields: Partial<CalendarEventSummary> = {}): CalendarEventSummary {
  return bookingEvent({ id, summary: `Shoot ${id}`, date: TODAY, location: `${id} Elm St`, description: booking(BLANK_BLOCK), ...fields });
}

export function calendarProps(overrides: Partial<CalendarTabProps> = {}): CalendarTabProps {
  return {
    isOfflineMode: false,
    calEvents: [],
    calLoading: false,
    currentWeekStart: new Date(2025, 2, 5, 10, 0),
    selectedEvent: null,
    setSelectedEvent: vi.fn(),
    tokenExists: true,
    sessionExpired: false,
    fetchCalendar: vi.fn(async () => undefined),
    changeWeek: vi.fn(),
    goToday: vi.fn(),
    handleJumpToDate: vi.fn(),
    loginToGoogle: vi.fn(),
    authenticating: false,
    getToday: () => TODAY,
    formatDateKey,
    theme: LIGHT_THEME,
    darkMode: false,
    defaultReviewed: 'Yes',
    defaultFONotes: 'No Notes',
    defaultProcessing: 'Standard edit',
    autoScroll: false,
    calendarView: 'Week',
    setCalendarView: vi.fn(),
    userName: { first: 'Ana', last: 'Lee' },
    isMobile: false,
    ...overrides,
  };
}
