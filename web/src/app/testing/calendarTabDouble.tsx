// Stands in for the calendar screen in the root's tests: the root's part is
// what it hands the screen (period, events, loading, offline), shown as text.
import { fetchPeriod, type CalendarView } from '../week';

interface Props {
  calendarView: CalendarView;
  currentWeekStart: Date;
  calEvents: unknown[];
  calLoading: boolean;
  isOfflineMode: boolean;
}

export function CalendarTab({ calendarView, currentWeekStart, calEvents, calLoading, isOfflineMode }: Props) {
  const { start, end } = fetchPeriod(currentWeekStart, calendarView);
  return (
    <section aria-label="Calendar">
      <h2>Calendar</h2>
      <p data-testid="calendar-period">{`${calendarView} view: ${start} to ${end}`}</p>
      <p data-testid="calendar-status">
        {calLoading ? 'Loading…' : `${calEvents.length} event${calEvents.length === 1 ? '' : 's'}`}
        {isOfflineMode ? ' (offline)' : ''}
      </p>
    </section>
  );
}
