// The statistics screen: syncs a range of the calendar, keeps the figures in
// local storage and shows the summary, revenue, charts and breakdown tables.
import { useCallback, useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { invoke } from '../app/native';
import { callWithRenewal, SessionExpiredError } from '../session/renewal';
import { errorText, isTokenError } from '../session/tokenError';
import type { Theme } from '../theme/theme';
import { MONO_FONT, statsPalette } from './palette';
import { currentPayRange, previousPayRange, todayText } from './payWeek';
import { RevenueBreakdown } from './RevenueBreakdown';
import { ILLUSTRATIVE_NOTE, StatsCharts } from './StatsCharts';
import {
  aggregateStats,
  emptySummary,
  emptyTotals,
  emptyWeekdays,
  growthOf,
  incomeFigures,
  type StatsSummary,
} from './statsAggregation';
import { loadStats, saveStat, type StoredStats } from './statsStore';

export interface StatsTabProps {
  theme: Theme;
  isMobile: boolean;
  tokenExists: boolean;
  /** The session's sign-out after a refused token renewal. */
  onSessionExpired?: () => Promise<void> | void;
}

export const FETCH_RETRY_DELAY_MS = 800;
export const TELEMETRY_INTERVAL_MS = 2000;

const SUMMARY_ROWS: [string, keyof StatsSummary][] = [
  ['Total Shoots', 'totalShoots'],
  ['Delivered Ground Images', 'groundImages'],
  ['Delivered Aerial Images', 'aerialImages'],
  ['Estimated Raw Files', 'totalRaw'],
  ['Floor Plans Scanned', 'floorPlans'],
  ['Matterports Completed', 'matterports'],
  ['Videos Shot', 'videosShot'],
  ['Aerial Videos Shot', 'aerialVideos'],
  ['Lowest Sq Ft', 'lowestSqFt'],
  ['Highest Sq Ft', 'highestSqFt'],
  ['Green Grass Add-ons', 'greenGrass'],
  ['Blue Sky Add-ons', 'blueSky'],
  ['Twilight Add-ons', 'twilight'],
  ['Measurement Add-ons', 'measurement'],
];

// Friday to Thursday, as the pay week runs.
const WEEKDAY_COLUMNS: [string, string][] = [
  ['F', '5'],
  ['S', '6'],
  ['S', '0'],
  ['M', '1'],
  ['T', '2'],
  ['W', '3'],
  ['TH', '4'],
];

export const hourLabel = (hour: number) => `${hour % 12 === 0 ? 12 : hour % 12} ${hour < 12 ? 'AM' : 'PM'}`;

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * The range's events. A failure on the token goes through the shared renewal
 * (one renewal, then one retry); any other failure is tried once more after
 * 800 ms.
 */
async function fetchRange(start: string, end: string, onSessionExpired?: () => Promise<void> | void): Promise<unknown> {
  const fetchOnce = () => invoke<unknown>('fetch_calendar_json', { start, end });
  let tokenFailure = false;
  const firstTry = () =>
    fetchOnce().catch((error: unknown) => {
      tokenFailure ||= isTokenError(error);
      throw error;
    });
  try {
    return await callWithRenewal(firstTry, { onRefused: () => onSessionExpired?.() });
  } catch (error) {
    if (tokenFailure || error instanceof SessionExpiredError) throw error;
    await sleep(FETCH_RETRY_DELAY_MS);
    return fetchOnce();
  }
}

export const RESTART_REFUSED = 'Restart is not available: ';

/** Stored state that writes each value to its key on open and whenever it changes. */
function useStoredStats() {
  const [stats, setStats] = useState<StoredStats>(() => loadStats());
  const written = useRef<Partial<StoredStats>>({});
  useEffect(() => {
    for (const key of Object.keys(stats) as (keyof StoredStats)[]) {
      if (!(key in written.current) || written.current[key] !== stats[key]) saveStat(key, stats[key]);
    }
    written.current = stats;
  }, [stats]);
  const update = useCallback((patch: Partial<StoredStats>) => setStats((prev) => ({ ...prev, ...patch })), []);
  return [stats, update] as const;
}

export function StatsTab({ theme, isMobile, tokenExists, onSessionExpired }: StatsTabProps) {
  const c = statsPalette(theme);
  const [stats, update] = useStoredStats();
  const [syncing, setSyncing] = useState(false);
  const [chartsKey, setChartsKey] = useState(0);
  const [memory, setMemory] = useState('0 MB');
  const [threads, setThreads] = useState(0);
  const open = useRef(true);

  useEffect(() => {
    open.current = true;
    const timer = setInterval(() => {
      setMemory(`${(100 + Math.random() * 50).toFixed(1)} MB`);
      setThreads(4 + Math.floor(Math.random() * 8));
    }, TELEMETRY_INTERVAL_MS);
    return () => {
      open.current = false;
      clearInterval(timer);
    };
  }, []);

  const syncStats = async (start?: string, end?: string) => {
    const s = start ?? stats.start;
    const e = end ?? stats.end;
    if (!s || !e) return;
    const given: Partial<StoredStats> = {};
    if (start !== undefined) given.start = start;
    if (end !== undefined) given.end = end;
    update(given);
    setSyncing(true);
    try {
      try {
        const answer = await fetchRange(s, e, onSessionExpired);
        const events: unknown = typeof answer === 'string' ? JSON.parse(answer) : answer;
        if (!Array.isArray(events)) throw new Error('The calendar answer is not a list of events');
        const r = aggregateStats(events);
        if (!open.current) return;
        update({ trends: r.trends, summary: r.summary, weekdays: r.weekdays, hours: r.hours, totals: r.totals, services: r.services });
      } catch (error) {
        console.error('Failed to sync calendar stats:', error);
        window.alert('Error syncing data. Ensure your Google account is connected.');
      }
    } finally {
      if (open.current) setSyncing(false);
    }
  };

  const resetStats = () => {
    setChartsKey((k) => k + 1); // drops the pins and hidden years
    update({ summary: emptySummary(), weekdays: emptyWeekdays(), hours: {}, trends: [], totals: emptyTotals(), services: {} });
  };

  const figures = incomeFigures(stats.trends, stats.totals, stats.services, stats.payRate, stats.hireDate, stats.start, stats.end);
  const syncDisabled = syncing || !tokenExists;

  const card: CSSProperties = {
    background: c.card,
    border: `1px solid ${c.border}`,
    borderRadius: theme.radiusMd,
    padding: isMobile ? '1rem' : '1.5rem',
    marginBottom: '1.5rem',
  };
  const fieldLabel: CSSProperties = { display: 'block', color: c.grey, fontSize: '0.8em', marginBottom: 4 };
  const input: CSSProperties = {
    background: theme.inputBg,
    color: c.text,
    border: `1px solid ${theme.inputBorder}`,
    borderRadius: 6,
    padding: '0.4rem',
    fontFamily: MONO_FONT,
  };
  const button = (filled: boolean, disabled: boolean, faded: boolean): CSSProperties => ({
    fontFamily: MONO_FONT,
    padding: '0.5rem 0.9rem',
    borderRadius: 6,
    cursor: disabled ? 'not-allowed' : 'pointer',
    border: `1px solid ${c.accent}`,
    background: filled && !disabled ? c.accent : 'transparent',
    color: filled && !disabled ? '#fff' : c.accent,
    opacity: faded ? 0.4 : 1,
  });
  const syncButton = (label: string, onClick: () => void, filled = false) => (
    <button type="button" disabled={syncDisabled} onClick={onClick} style={button(filled, syncDisabled, !tokenExists)}>
      {label}
    </button>
  );
  const th: CSSProperties = { padding: '4px 8px', borderBottom: `1px solid ${c.border}`, textAlign: 'center' };
  const td: CSSProperties = { padding: '4px 8px', textAlign: 'center' };
  const hours = Object.keys(stats.hours)
    .map(Number)
    .filter((h) => Number.isInteger(h))
    .sort((a, b) => a - b);
  const online = typeof navigator === 'undefined' ? true : navigator.onLine;

  const summaryValue = (key: keyof StatsSummary) => {
    const v = Number(stats.summary[key]) || 0;
    if (key === 'lowestSqFt' || key === 'highestSqFt') return v === 0 ? '--' : v.toLocaleString('en-US');
    return String(v);
  };
  const telemetry = (caption: string, value: ReactNode, edge: string, valueColor = c.text, illustrative = false) => (
    <div style={{ ...card, marginBottom: 0, borderLeft: `4px solid ${edge}` }}>
      <div style={{ color: c.grey, fontSize: '0.75em' }}>{caption}</div>
      <div style={{ fontSize: '1.6em', fontWeight: 'bold', color: valueColor }}>{value}</div>
      {illustrative && <div style={{ color: c.grey, fontSize: '0.7em', fontStyle: 'italic' }}>{ILLUSTRATIVE_NOTE}</div>}
    </div>
  );

  return (
    <div style={{ padding: isMobile ? '1rem' : '2rem', background: c.bg, color: c.text, fontFamily: MONO_FONT, minHeight: '100%' }}>
      <div style={card}>
        <h2 style={{ marginTop: 0 }}>
          <span>📅</span> Google Calendar Data
        </h2>
        <div style={{ display: 'flex', flexWrap: 'wrap', gap: '1rem', marginBottom: '1rem' }}>
          <label>
            <span style={fieldLabel}>START DATE</span>
            <input type="date" value={stats.start} onChange={(e) => update({ start: e.target.value })} style={input} />
          </label>
          <label>
            <span style={fieldLabel}>END DATE</span>
            <input type="date" value={stats.end} onChange={(e) => update({ end: e.target.value })} style={input} />
          </label>
          <label style={{ opacity: stats.hireDate ? 0.45 : 1 }}>
            <span style={fieldLabel}>PAY RATE %</span>
            <input
              type="number"
              min={0}
              max={100}
              value={stats.payRate}
              onChange={(e) => update({ payRate: e.target.value })}
              style={{ ...input, width: '5rem' }}
            />{' '}
            %
          </label>
          <div>
            <label>
              <span style={fieldLabel}>HIRE DATE</span>
              <input type="date" value={stats.hireDate} onChange={(e) => update({ hireDate: e.target.value })} style={input} />
            </label>
            {stats.hireDate && (
              <button
                type="button"
                title="Clear hire date"
                onClick={() => update({ hireDate: '' })}
                onTouchEnd={(e) => {
                  e.preventDefault();
                  update({ hireDate: '' });
                }}
                style={{ marginLeft: 4, background: 'none', border: 'none', color: c.red, cursor: 'pointer' }}
              >
                ✕
              </button>
            )}
            {stats.hireDate && (
              <div style={{ color: c.warning, fontSize: '0.75em', marginTop: 4 }}>Rate schedule active — Pay Rate % ignored</div>
            )}
          </div>
        </div>
        <div style={{ display: 'flex', flexWrap: 'wrap', gap: '0.5rem', marginBottom: '1.5rem' }}>
          {syncButton(syncing ? 'Syncing...' : 'Custom Sync', () => void syncStats(), true)}
          {syncButton('Previous Pay', () => {
            const r = previousPayRange();
            void syncStats(r.start, r.end);
          })}
          {syncButton('Current Pay', () => {
            const r = currentPayRange();
            void syncStats(r.start, r.end);
          })}
          {syncButton('Daily Pay', () => {
            const today = todayText();
            void syncStats(today, today);
          })}
          <button type="button" disabled={syncing} onClick={resetStats} style={button(false, syncing, false)}>
            Reset
          </button>
        </div>

        <div style={{ display: 'grid', gridTemplateColumns: isMobile ? '1fr' : '1fr 1fr', gap: '0.25rem 2rem' }}>
          {SUMMARY_ROWS.map(([label, key]) => (
            <div key={key} style={{ display: 'flex', justifyContent: 'space-between' }}>
              <span>{label}</span>
              <span data-testid={`summary-${key}`} style={{ color: c.accent, fontWeight: 'bold' }}>
                {summaryValue(key)}
              </span>
            </div>
          ))}
        </div>

        <RevenueBreakdown figures={figures} hireDate={stats.hireDate} isMobile={isMobile} c={c} />

        {stats.trends.length > 0 && (
          <StatsCharts key={chartsKey} trends={stats.trends} growth={growthOf(stats.trends)} figures={figures} hireDate={stats.hireDate} isMobile={isMobile} theme={theme} c={c} />
        )}

        {Object.values(stats.weekdays).some((n) => Number(n) > 0) && (
          <section style={{ marginTop: '1.5rem', overflowX: 'auto' }}>
            <h4>
              Weekly Breakdown of Total Shoots <span style={{ color: c.grey, fontWeight: 'normal' }}>(Pay Period: Fri – Thu)</span>
            </h4>
            <table style={{ borderCollapse: 'collapse' }}>
              <thead>
                <tr>
                  {WEEKDAY_COLUMNS.map(([head, key]) => (
                    <th key={key} style={{ ...th, color: key === '5' ? c.accent : c.text }}>
                      {head}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                <tr>
                  {WEEKDAY_COLUMNS.map(([, key]) => (
                    <td key={key} style={td}>
                      {stats.weekdays[key] ?? 0}
                    </td>
                  ))}
                </tr>
              </tbody>
            </table>
          </section>
        )}

        {hours.length > 0 && (
          <section style={{ marginTop: '1.5rem', overflowX: 'auto' }}>
            <h4>Hourly Breakdown of Total Shoots</h4>
            <table style={{ borderCollapse: 'collapse' }}>
              <thead>
                <tr>
                  {hours.map((h) => (
                    <th key={h} style={th}>
                      {hourLabel(h)}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                <tr>
                  {hours.map((h) => (
                    <td key={h} style={td}>
                      {stats.hours[String(h)]}
                    </td>
                  ))}
                </tr>
              </tbody>
            </table>
          </section>
        )}
      </div>

      <div style={card}>
        <button
          type="button"
          // No plug-in restarts the application here; the refusal is shown, not swallowed.
          onClick={() =>
            void invoke('plugin:process|restart').catch((error: unknown) => window.alert(`${RESTART_REFUSED}${errorText(error)}`))
          }
          style={{ fontFamily: MONO_FONT, padding: '0.5rem 0.9rem', borderRadius: 6, background: 'transparent', color: c.red, border: `1px solid ${c.red}`, cursor: 'pointer' }}
        >
          Force Restart App
        </button>
      </div>

      <h3 style={{ color: c.accent }}>
        <span>⚡</span> Developer Telemetry
      </h3>
      <div style={{ display: 'grid', gridTemplateColumns: isMobile ? '1fr' : '1fr 1fr 1fr', gap: '1rem' }}>
        {telemetry('Memory Footprint', memory, c.warning, c.text, true)}
        {telemetry('Active IPC Threads', threads, c.accent, c.text, true)}
        {telemetry('Network State', online ? 'ONLINE' : 'OFFLINE', online ? c.success : c.red, online ? c.success : c.red)}
      </div>
    </div>
  );
}
