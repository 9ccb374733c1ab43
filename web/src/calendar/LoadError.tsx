// What the calendar shows when its load failed: in place of the day cards
// when the period never loaded (its days are unknown, not free), or as a
// banner above the kept events when only a refresh failed.
import { RefreshCw, AlertTriangle } from 'lucide-react';
import type { CalendarLoadError } from '../session/calendarLoader';
import type { Theme } from '../theme/theme';

interface LoadErrorProps {
  error: CalendarLoadError;
  onRetry: () => void;
  theme: Theme;
}

export function LoadError({ error, onRetry, theme }: LoadErrorProps) {
  const retry = (
    <button type="button" onClick={onRetry} style={{ display: 'inline-flex', alignItems: 'center', gap: 6 }}>
      <RefreshCw size={14} aria-hidden="true" /> Retry
    </button>
  );
  if (error.kind === 'refresh') {
    return (
      <div
        role="alert"
        data-testid="calendar-refresh-error"
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: 10,
          margin: '0 0 0.75rem',
          padding: '0.5rem 0.75rem',
          borderRadius: theme.radiusSm,
          border: `1px solid ${theme.statusWarning}`,
          background: theme.cardBg,
        }}
      >
        <AlertTriangle size={16} color={theme.statusWarning} aria-hidden="true" />
        <span style={{ flex: 1 }}>{`Showing the last loaded schedule. ${error.message}`}</span>
        {retry}
      </div>
    );
  }
  return (
    <div
      role="alert"
      data-testid="calendar-load-error"
      style={{
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        gap: 12,
        padding: '3rem 1rem',
        textAlign: 'center',
      }}
    >
      <AlertTriangle size={32} color={theme.statusDanger} aria-hidden="true" />
      <strong>The schedule for this period could not be loaded.</strong>
      <span>{error.message}</span>
      {retry}
    </div>
  );
}
