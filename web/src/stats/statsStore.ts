// The screen's figures and fields kept in local storage so they survive a restart.
import { readJson, readText, writeText } from '../session/localStore';
import { firstOfMonthText, todayText } from './payWeek';
import {
  emptySummary,
  emptyTotals,
  emptyWeekdays,
  type HourCounts,
  type RevenueTotals,
  type ServiceTotal,
  type ServiceTotals,
  type StatsSummary,
  type TrendPoint,
  type WeekdayCounts,
} from './statsAggregation';

export const STATS_KEYS = {
  start: 'dev_stats_start',
  end: 'dev_stats_end',
  summary: 'dev_stats_data',
  weekdays: 'dev_stats_week',
  hours: 'dev_stats_hourly',
  trends: 'dev_stats_trends',
  totals: 'dev_stats_revenue',
  services: 'dev_stats_services',
  payRate: 'dev_stats_pay_rate',
  hireDate: 'dev_stats_hire_date',
} as const;

export interface StoredStats {
  start: string;
  end: string;
  summary: StatsSummary;
  weekdays: WeekdayCounts;
  hours: HourCounts;
  trends: TrendPoint[];
  totals: RevenueTotals;
  services: ServiceTotals;
  payRate: string;
  hireDate: string;
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const isCount = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

function text(key: string, fallback: string): string {
  const v = readText(key);
  return v === null || v === '' ? fallback : v;
}

// A record of numbers: each field that is not a finite number takes its default.
function numbers<T extends object>(key: string, fallback: () => T): T {
  const stored = readJson(key);
  const result = fallback();
  if (!isRecord(stored)) return result;
  for (const field of Object.keys(result) as (keyof T & string)[]) {
    if (isCount(stored[field])) (result as Record<string, number>)[field] = stored[field];
  }
  return result;
}

// A keyed collection: entries that do not pass are dropped.
function entries<T>(key: string, keep: (name: string, value: unknown) => value is T): Record<string, T> {
  const stored = readJson(key);
  const result: Record<string, T> = {};
  if (!isRecord(stored)) return result;
  for (const [name, value] of Object.entries(stored)) if (keep(name, value)) result[name] = value;
  return result;
}

const TREND_NUMBERS = [
  'shoots',
  'marketRate',
  'Standard',
  'Premium',
  'Luxury',
  'AttachmentRate',
  'AddonRate',
  'revenue',
  'incomeBase',
  'flatIncome',
  'travelComp',
] as const satisfies readonly (keyof TrendPoint)[];

export function isTrendPoint(v: unknown): v is TrendPoint {
  return (
    isRecord(v) &&
    typeof v.month === 'string' &&
    /^\d{4}-(0[1-9]|1[0-2])$/.test(v.month) &&
    TREND_NUMBERS.every((field) => isCount(v[field]))
  );
}

const isHourCount = (hour: string, count: unknown): count is number =>
  /^(1?\d|2[0-3])$/.test(hour) && isCount(count);

const isServiceTotal = (_name: string, total: unknown): total is ServiceTotal =>
  isRecord(total) && ['count', 'gross', 'incomeBase', 'flatIncome'].every((field) => isCount(total[field]));

/** What the screen kept, with every malformed stored value replaced or dropped. */
export function loadStats(now: Date = new Date()): StoredStats {
  const trends = readJson(STATS_KEYS.trends);
  return {
    start: text(STATS_KEYS.start, firstOfMonthText(now)),
    end: text(STATS_KEYS.end, todayText(now)),
    summary: numbers(STATS_KEYS.summary, emptySummary),
    weekdays: numbers(STATS_KEYS.weekdays, emptyWeekdays),
    hours: entries(STATS_KEYS.hours, isHourCount),
    trends: Array.isArray(trends) ? trends.filter(isTrendPoint) : [],
    totals: numbers(STATS_KEYS.totals, emptyTotals),
    services: entries(STATS_KEYS.services, isServiceTotal),
    payRate: text(STATS_KEYS.payRate, '33'),
    hireDate: text(STATS_KEYS.hireDate, ''),
  };
}

export function saveStat<K extends keyof StoredStats>(key: K, value: StoredStats[K]): void {
  writeText(STATS_KEYS[key], typeof value === 'string' ? value : JSON.stringify(value));
}
