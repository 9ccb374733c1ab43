// Screens of later work: each tab shows its name and that it is not built yet,
// so the navigation works end to end.
import type { ChangeEvent, ReactNode } from 'react';
import type { Theme } from '../theme/theme';
import { type CalendarView, fetchPeriod } from './week';

function Placeholder({ title, theme, children }: { title: string; theme: Theme; children?: ReactNode }) {
  return (
    <section aria-label={title} style={{ color: theme.text }}>
      <h2 style={{ marginTop: 0 }}>{title}</h2>
      <p style={{ color: theme.tabInactive }}>{`The ${title.toLowerCase()} screen is not built yet.`}</p>
      {children}
    </section>
  );
}

export interface CalendarPlaceholderProps {
  theme: Theme;
  calendarView: CalendarView;
  currentWeekStart: Date;
  calEvents: unknown[];
  calLoading: boolean;
  isOfflineMode: boolean;
  setCalendarView(view: CalendarView): void;
  changeWeek(step: number): void;
  goToday(): void;
  handleJumpToDate(event: ChangeEvent<HTMLInputElement>): void;
}

/** Until the calendar screen lands: the shown period with the shell's week navigation. */
export function CalendarPlaceholder(props: CalendarPlaceholderProps) {
  const { theme, calendarView, currentWeekStart, calEvents, calLoading, isOfflineMode } = props;
  const { start, end } = fetchPeriod(currentWeekStart, calendarView);
  return (
    <Placeholder title="Calendar" theme={theme}>
      <div style={{ display: 'flex', gap: 8, flexWrap: 'wrap', alignItems: 'center' }}>
        <button type="button" aria-label="Previous period" onClick={() => props.changeWeek(-1)}>
          ‹
        </button>
        <button type="button" onClick={props.goToday}>
          Today
        </button>
        <button type="button" aria-label="Next period" onClick={() => props.changeWeek(1)}>
          ›
        </button>
        <input type="date" aria-label="Jump to date" onChange={props.handleJumpToDate} />
        <select
          aria-label="Calendar view"
          value={calendarView}
          onChange={(event) => props.setCalendarView(event.target.value as CalendarView)}
        >
          <option value="Day">Day</option>
          <option value="Week">Week</option>
          <option value="Month">Month</option>
        </select>
      </div>
      <p data-testid="calendar-period">{`${calendarView} view: ${start} to ${end}`}</p>
      <p data-testid="calendar-status">
        {calLoading ? 'Loading…' : `${calEvents.length} event${calEvents.length === 1 ? '' : 's'}`}
        {isOfflineMode ? ' (offline)' : ''}
      </p>
    </Placeholder>
  );
}

export function GeneratorPlaceholder({ theme }: { theme: Theme }) {
  return <Placeholder title="Folders" theme={theme} />;
}

export function SorterPlaceholder({ theme }: { theme: Theme }) {
  return <Placeholder title="Files" theme={theme} />;
}

export function UploadPlaceholder({ theme }: { theme: Theme }) {
  return <Placeholder title="Upload" theme={theme} />;
}

export function StatsPlaceholder({ theme }: { theme: Theme }) {
  return <Placeholder title="Stats" theme={theme} />;
}
