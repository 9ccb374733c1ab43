// Today's shoots beside the import panel's file list.
import { Check, Copy, RefreshCw } from 'lucide-react';
import type { CalendarEventSummary } from '../booking/bookingText';
import type { Theme } from '../theme/theme';
import { buttonStyle } from './sorterStyles';
import type { TodaysShoots } from './useTodaysShoots';

function shortDate(date: string): string {
  const [year, month, day] = date.split('-').map(Number);
  if (!year || !month || !day) return date;
  return new Date(year, month - 1, day).toLocaleDateString(undefined, { weekday: 'short', month: 'short', day: 'numeric' });
}

/** Sign-in problems send the photographer to the calendar screen; other errors are shown as they are. */
export function sidePanelErrorHint(error: string): string {
  return error.includes('auth') || error.includes('Session') ? 'Sign in to Google Calendar in the Calendar tab.' : error;
}

function CopyButton(props: { theme: Theme; title: string; copied: boolean; onCopy(): void }) {
  return (
    <button type="button" title={props.title} onClick={props.onCopy} style={{ ...buttonStyle(props.theme), padding: 4 }}>
      {props.copied ? <Check size={14} /> : <Copy size={14} />}
    </button>
  );
}

function ShootEntry({ theme, shoot, shoots }: { theme: Theme; shoot: CalendarEventSummary; shoots: TodaysShoots }) {
  const titleKey = `title-${shoot.id}`;
  const addressKey = `address-${shoot.id}`;
  return (
    <li data-testid="todays-shoot" style={{ padding: '10px 0', borderBottom: `1px solid ${theme.borderColor}`, listStyle: 'none' }}>
      <div style={{ fontSize: 12, color: theme.tabInactive }}>
        {shortDate(shoot.date)} · {shoot.time}
        {shoot.endTime ? ` – ${shoot.endTime}` : ''}
      </div>
      <div style={{ display: 'flex', alignItems: 'center', gap: 6, fontWeight: 600 }}>
        <span>{shoot.summary}</span>
        <CopyButton theme={theme} title="Copy title" copied={shoots.copiedKey === titleKey} onCopy={() => shoots.copyText(titleKey, shoot.summary)} />
      </div>
      {shoot.location ? (
        <div style={{ display: 'flex', alignItems: 'center', gap: 6, fontSize: 13 }}>
          <span>{shoot.location}</span>
          <CopyButton
            theme={theme}
            title="Copy address"
            copied={shoots.copiedKey === addressKey}
            onCopy={() => shoots.copyText(addressKey, shoot.location)}
          />
        </div>
      ) : null}
      {(shoot.tags ?? []).length > 0 ? (
        <div style={{ display: 'flex', flexWrap: 'wrap', gap: 4, marginTop: 4 }}>
          {shoot.tags.map((tag) => (
            <span key={tag} style={{ fontSize: 11, padding: '1px 6px', borderRadius: theme.radiusSm, background: theme.cardHover }}>
              {tag}
            </span>
          ))}
        </div>
      ) : null}
    </li>
  );
}

export function CalendarSidePanel({ theme, shoots }: { theme: Theme; shoots: TodaysShoots }) {
  const list = shoots.sortAscending ? shoots.todaysShoots : [...shoots.todaysShoots].reverse();
  let body;
  if (shoots.shootsLoading) body = <p>Loading events...</p>;
  else if (shoots.shootsError !== null)
    body = (
      <div role="alert">
        <p style={{ margin: '0 0 4px', fontWeight: 600 }}>Could not load calendar</p>
        <p style={{ margin: 0, fontSize: 13, color: theme.tabInactive }}>{sidePanelErrorHint(shoots.shootsError)}</p>
      </div>
    );
  else if (list.length === 0) body = <p>No shoots scheduled for today.</p>;
  else
    body = (
      <ul style={{ margin: 0, padding: 0 }}>
        {list.map((shoot) => (
          <ShootEntry key={shoot.id} theme={theme} shoot={shoot} shoots={shoots} />
        ))}
      </ul>
    );
  return (
    <aside aria-label="Calendar" style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', borderLeft: `1px solid ${theme.borderColor}` }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 6, padding: '10px 12px' }}>
        <h3 style={{ margin: 0, flex: 1, fontSize: 15 }}>Calendar</h3>
        <button
          type="button"
          onClick={shoots.toggleSortOrder}
          title={shoots.sortAscending ? 'Sorted: Earliest first — click for latest first' : 'Sorted: Latest first — click for earliest first'}
          style={buttonStyle(theme)}
        >
          {shoots.sortAscending ? '↑' : '↓'}
        </button>
        <button
          type="button"
          title="Refresh Calendar"
          disabled={shoots.shootsLoading}
          onClick={() => void shoots.loadTodaysShoots()}
          style={buttonStyle(theme)}
        >
          <RefreshCw size={14} />
        </button>
      </div>
      <div style={{ flex: 1, overflowY: 'auto', padding: '0 12px 12px' }}>{body}</div>
    </aside>
  );
}
