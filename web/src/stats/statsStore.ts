// The screen's figures and fields kept in local storage so they survive a restart.
import { readJson, readText, writeText } from '../session/localStore';
import { firstOfMonthText, todayText } from './payWeek';
import {
  emptySummary,
  emptyTotals,
  emptyWeekdays,
  type HourCounts,
  type RevenueTotals,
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

function text(key: string, fallback: string): string {
  const v = readText(key);
  return v === null || v === '' ? fallback : v;
}

function record<T>(key: string, fallback: () => T): T {
  const v = readJson(key);
  return isRecord(v) ? ({ ...fallback(), ...v } as T) : fallback();
}

export function loadStats(now: Date = new Date()): StoredStats {
  const trends = readJson(STATS_KEYS.trends);
  return {
    start: text(STATS_KEYS.start, firstOfMonthText(now)),
    end: text(STATS_KEYS.end, todayText(now)),
    summary: record(STATS_KEYS.summary, emptySummary),
    weekdays: record(STATS_KEYS.weekdays, emptyWeekdays),
    hours: record<HourCounts>(STATS_KEYS.hours, () => ({})),
    trends: Array.isArray(trends) ? (trends.filter(isRecord) as unknown as TrendPoint[]) : [],
    totals: record(STATS_KEYS.totals, emptyTotals),
    services: record<ServiceTotals>(STATS_KEYS.services, () => ({})),
    payRate: text(STATS_KEYS.payRate, '33'),
    hireDate: text(STATS_KEYS.hireDate, ''),
  };
}

export function saveStat<K extends keyof StoredStats>(key: K, value: StoredStats[K]): void {
  writeText(STATS_KEYS[key], typeof value === 'string' ? value : JSON.stringify(value));
}
