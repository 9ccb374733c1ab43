// The calendar side panel of the import panel: today's booked work, its
// sort order (kept across visits) and the copy buttons' ticks.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { CalendarEventSummary } from '../booking/bookingText';
import { errorText } from '../session/tokenError';
import { readText, writeText } from '../session/localStore';
import { fetchCalendarEvents } from './calendarRange';
import { CAL_SORT_ASC_KEY } from './shootKeys';
import { localDateKey, todaysShootList } from './shootEvent';
import { writeClipboard } from './native';

export const COPY_TICK_MS = 1500;

export interface TodaysShoots {
  calendarPanelOpen: boolean;
  todaysShoots: CalendarEventSummary[];
  shootsLoading: boolean;
  shootsError: string | null;
  sortAscending: boolean;
  copiedKey: string | null;
  /** Opens or closes the panel; opening it with nothing loaded reads the calendar. */
  toggleCalendarPanel(): void;
  toggleSortOrder(): void;
  loadTodaysShoots(): Promise<void>;
  copyText(key: string, text: string): void;
}

export function useTodaysShoots(): TodaysShoots {
  const [calendarPanelOpen, setCalendarPanelOpen] = useState(false);
  const [todaysShoots, setTodaysShoots] = useState<CalendarEventSummary[]>([]);
  const [shootsLoading, setShootsLoading] = useState(false);
  const [shootsError, setShootsError] = useState<string | null>(null);
  const [sortAscending, setSortAscending] = useState(() => readText(CAL_SORT_ASC_KEY) !== 'false');
  const [copiedKey, setCopiedKey] = useState<string | null>(null);
  const copyTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(copyTimer.current), []);

  const loadTodaysShoots = useCallback(async () => {
    setShootsLoading(true);
    setShootsError(null);
    try {
      const today = localDateKey();
      setTodaysShoots(todaysShootList(await fetchCalendarEvents<CalendarEventSummary>(today, today)));
    } catch (error) {
      setShootsError(errorText(error));
    } finally {
      setShootsLoading(false);
    }
  }, []);

  const toggleCalendarPanel = useCallback(() => {
    setCalendarPanelOpen((wasOpen) => !wasOpen);
    if (!calendarPanelOpen && todaysShoots.length === 0 && !shootsLoading) void loadTodaysShoots();
  }, [calendarPanelOpen, todaysShoots.length, shootsLoading, loadTodaysShoots]);

  const toggleSortOrder = useCallback(() => {
    setSortAscending((ascending) => {
      writeText(CAL_SORT_ASC_KEY, String(!ascending));
      return !ascending;
    });
  }, []);

  const copyText = useCallback((key: string, text: string) => {
    writeClipboard(text).then(
      () => {
        setCopiedKey(key);
        clearTimeout(copyTimer.current);
        copyTimer.current = setTimeout(() => setCopiedKey(null), COPY_TICK_MS);
      },
      () => {
        // A refused clipboard shows no tick and no message.
      },
    );
  }, []);

  return {
    calendarPanelOpen,
    todaysShoots,
    shootsLoading,
    shootsError,
    sortAscending,
    copiedKey,
    toggleCalendarPanel,
    toggleSortOrder,
    loadTodaysShoots,
    copyText,
  };
}
