// Turns a range of calendar events into the statistics figures, and derives the
// income figures and the yearly overlay from the kept results.
import type { CalendarEventSummary } from '../booking/bookingText';
import { dayNumber, weekdayOfDay } from './calendarDays';
import {
  aerialEntryCount,
  bookingSqft,
  countPayPeriods,
  detectServices,
  hasLineWith,
  matchingText,
  payRateForTenure,
  photoEntry,
} from './earnings';

export interface StatsSummary {
  totalShoots: number;
  groundImages: number;
  aerialImages: number;
  totalRaw: number;
  floorPlans: number;
  matterports: number;
  videosShot: number;
  aerialVideos: number;
  lowestSqFt: number;
  highestSqFt: number;
  greenGrass: number;
  blueSky: number;
  twilight: number;
  measurement: number;
}

export type WeekdayCounts = Record<string, number>;
export type HourCounts = Record<string, number>;

export interface MonthStats {
  totalShoots: number;
  tierStandard: number;
  tierPremium: number;
  tierLuxury: number;
  premiumAddons: number;
  serviceAddons: number;
  revenue: number;
  incomeBase: number;
  flatIncome: number;
  travelComp: number;
}

export interface TrendPoint {
  month: string;
  shoots: number;
  marketRate: number;
  Standard: number;
  Premium: number;
  Luxury: number;
  AttachmentRate: number;
  AddonRate: number;
  revenue: number;
  incomeBase: number;
  flatIncome: number;
  travelComp: number;
}

export interface ServiceTotal {
  count: number;
  gross: number;
  incomeBase: number;
  flatIncome: number;
}
export type ServiceTotals = Record<string, ServiceTotal>;

export interface RevenueTotals {
  totalRevenue: number;
  totalIncomeBase: number;
  totalFlatIncome: number;
  totalTravelComp: number;
}

export interface StatsResult {
  summary: StatsSummary;
  weekdays: WeekdayCounts;
  hours: HourCounts;
  trends: TrendPoint[];
  growth: number;
  totals: RevenueTotals;
  services: ServiceTotals;
}

export const emptySummary = (): StatsSummary => ({
  totalShoots: 0,
  groundImages: 0,
  aerialImages: 0,
  totalRaw: 0,
  floorPlans: 0,
  matterports: 0,
  videosShot: 0,
  aerialVideos: 0,
  lowestSqFt: 0,
  highestSqFt: 0,
  greenGrass: 0,
  blueSky: 0,
  twilight: 0,
  measurement: 0,
});

export const emptyWeekdays = (): WeekdayCounts => ({ '0': 0, '1': 0, '2': 0, '3': 0, '4': 0, '5': 0, '6': 0 });

export const emptyTotals = (): RevenueTotals => ({ totalRevenue: 0, totalIncomeBase: 0, totalFlatIncome: 0, totalTravelComp: 0 });

const emptyMonth = (): MonthStats => ({
  totalShoots: 0,
  tierStandard: 0,
  tierPremium: 0,
  tierLuxury: 0,
  premiumAddons: 0,
  serviceAddons: 0,
  revenue: 0,
  incomeBase: 0,
  flatIncome: 0,
  travelComp: 0,
});

type StatsEvent = Partial<Pick<CalendarEventSummary, 'summary' | 'date' | 'time' | 'location' | 'tags' | 'description'>>;

const round1 = (x: number) => Math.round(x * 10) / 10;

/** Hour of day 0-23 of a time such as "9:30am", or null. */
export function hourOfTime(time: string): number | null {
  const m = /(\d+):\d+(am|pm)/i.exec(time);
  if (!m) return null;
  return (parseInt(m[1], 10) % 12) + (m[2].toLowerCase() === 'pm' ? 12 : 0);
}

const numberAfter = (t: string, pattern: RegExp) => {
  const m = pattern.exec(t);
  return m ? parseInt(m[1], 10) : 0;
};

/**
 * Shoots of the last trend point against the point twelve places before it, in
 * percent; 0 with fewer than 13 points or none shot back then. Derived from the
 * points alone, so stored points give the same figure as the sync did.
 */
export function growthOf(trends: readonly Pick<TrendPoint, 'shoots'>[]): number {
  if (trends.length < 13) return 0;
  const back = trends[trends.length - 13].shoots;
  return back > 0 ? ((trends[trends.length - 1].shoots - back) / back) * 100 : 0;
}

export function aggregateStats(events: readonly StatsEvent[], random: () => number = Math.random): StatsResult {
  const summary = emptySummary();
  const weekdays = emptyWeekdays();
  const hours: HourCounts = {};
  const months = new Map<string, MonthStats>();
  const services: ServiceTotals = {};
  let lowest = Infinity;
  let highest = 0;

  const monthOf = (key: string) => {
    let rec = months.get(key);
    if (!rec) months.set(key, (rec = emptyMonth()));
    return rec;
  };
  const addService = (name: string, gross: number, incomeBase: number, flatIncome: number) => {
    const s = (services[name] ??= { count: 0, gross: 0, incomeBase: 0, flatIncome: 0 });
    s.count += 1;
    s.gross += gross;
    s.incomeBase += incomeBase;
    s.flatIncome += flatIncome;
  };

  for (const event of events) {
    if (!event || typeof event !== 'object') continue;
    const title = event.summary ?? '';
    const description = event.description ?? '';
    const date = event.date ?? '';
    // An event without a calendar date cannot be placed in a month.
    const day = dayNumber(date);
    if (day === null) continue;
    const month = monthOf.bind(null, date.slice(0, 7));

    if (/\bcx\s+fee\b/i.test(title)) {
      const rec = month();
      rec.revenue += 25;
      rec.flatIncome += 25;
      addService('Cancellation Fee', 25, 0, 25);
      continue;
    }
    if (/\bcx\b/i.test(title)) continue;

    const isShoot =
      description.includes('PHOTOG ONLY') &&
      (event.location ?? '').trim() !== '' &&
      !/^open\b/i.test(title.trim()) &&
      !title.toLowerCase().includes('unavailable');
    if (!isShoot) continue;

    const rec = month();
    summary.totalShoots += 1;
    rec.totalShoots += 1;
    weekdays[String(weekdayOfDay(day))] += 1;
    const hour = hourOfTime(event.time ?? '');
    if (hour !== null) hours[String(hour)] = (hours[String(hour)] ?? 0) + 1;

    let premium = false;
    let addon = false;
    const tags = Array.isArray(event.tags) ? event.tags : [];
    if (tags.includes('Floor Plan')) summary.floorPlans += 1;
    if (tags.includes('Matterport')) {
      summary.matterports += 1;
      premium = true;
    }
    if (tags.includes('Video')) {
      summary.videosShot += 1;
      premium = true;
    }
    if (/\bGG\b/.test(title)) {
      summary.greenGrass += 1;
      addon = true;
    }
    if (/\bBS\b/.test(title)) {
      summary.blueSky += 1;
      addon = true;
    }

    const t = matchingText(description);
    if (hasLineWith(t, /aerial.*video|drone.*video/i)) {
      summary.aerialVideos += 1;
      premium = true;
    }
    if (/twilight/i.test(t)) {
      summary.twilight += 1;
      addon = true;
    }
    if (/home measurement/i.test(t)) {
      summary.measurement += 1;
      addon = true;
    }
    if (premium) rec.premiumAddons += 1;
    if (addon) rec.serviceAddons += 1;

    summary.groundImages += photoEntry(t)?.count ?? 0;
    summary.aerialImages += aerialEntryCount(t) ?? 0;
    summary.totalRaw += numberAfter(t, /Total raw files:\s*(\d+)/i);

    // The same size the billing reads; only a size above 1 counts as known.
    const size = bookingSqft(t);
    if (size > 1) {
      lowest = Math.min(lowest, size);
      highest = Math.max(highest, size);
      if (size < 2500) rec.tierStandard += 1;
      else if (size <= 4000) rec.tierPremium += 1;
      else rec.tierLuxury += 1;
    } else if (premium) rec.tierPremium += 1;
    else rec.tierStandard += 1;

    const e = detectServices(event);
    rec.revenue += e.gross;
    rec.incomeBase += e.incomeBase;
    rec.flatIncome += e.flatIncome;
    rec.travelComp += e.tc;
    for (const line of e.services) addService(line.name, line.gross, line.incomeBase, line.flatIncome);
    if (e.tc > 0) addService('Trip Charge', e.tc, 0, 0.9 * e.tc);
  }

  const trends: TrendPoint[] = [...months.keys()].sort().map((key) => {
    const m = months.get(key)!;
    const rate = (n: number) => (m.totalShoots > 0 ? round1((n / m.totalShoots) * 100) : 0);
    return {
      month: key,
      shoots: m.totalShoots,
      // Placeholder until a market feed exists.
      marketRate: Math.round((5.5 + random() * 2) * 100) / 100,
      Standard: m.tierStandard,
      Premium: m.tierPremium,
      Luxury: m.tierLuxury,
      AttachmentRate: rate(m.premiumAddons),
      AddonRate: rate(m.serviceAddons),
      revenue: m.revenue,
      incomeBase: m.incomeBase,
      flatIncome: m.flatIncome,
      travelComp: m.travelComp,
    };
  });

  const growth = growthOf(trends);

  summary.lowestSqFt = lowest === Infinity ? 0 : lowest;
  summary.highestSqFt = highest;
  const totals = emptyTotals();
  for (const p of trends) {
    totals.totalRevenue += p.revenue || 0;
    totals.totalIncomeBase += p.incomeBase || 0;
    totals.totalFlatIncome += p.flatIncome || 0;
    totals.totalTravelComp += p.travelComp || 0;
  }
  return { summary, weekdays, hours, trends, growth, totals, services };
}

export interface ServiceRow extends ServiceTotal {
  name: string;
  income: number;
}

export interface IncomeFigures {
  payRate: number;
  currentRate: number;
  revenue: { total: number; yearly: number; monthly: number; weekly: number; daily: number };
  income: { total: number; monthly: number; weekly: number };
  reductions: { total: number; yours: number; monthly: number } | null;
  travel: { billed: number; yours: number; monthly: number };
  combined: { total: number; monthly: number; weekly: number };
  serviceRows: ServiceRow[];
  serviceFooter: { count: number; gross: number; income: number };
  monthIncome: (TrendPoint & { estimatedIncome: number; rate: number })[];
}

export function readPayRate(text: string): number {
  const p = parseFloat(text);
  return Number.isNaN(p) ? 0 : Math.min(100, Math.max(0, p));
}

export function incomeFigures(
  trends: readonly TrendPoint[],
  totals: RevenueTotals,
  services: ServiceTotals,
  payRateText: string,
  hireDate: string,
  start: string,
  end: string,
  now: Date = new Date(),
): IncomeFigures {
  const P = readPayRate(payRateText);
  const rate = (month: string) => (hireDate ? payRateForTenure(month, hireDate) : P);
  const R = rate(now.toISOString().slice(0, 7));
  const M = Math.max(1, trends.length);
  const s = dayNumber(start);
  const e = dayNumber(end);
  const D = s === null || e === null ? 1 : Math.max(1, e - s);
  const W = countPayPeriods(start, end);

  const total = totals.totalRevenue;
  const I = hireDate
    ? trends.reduce((sum, p) => sum + (p.incomeBase * rate(p.month)) / 100 + p.flatIncome, 0)
    : (totals.totalIncomeBase * P) / 100 + totals.totalFlatIncome;

  const discount = services['Contract Discount'];
  const X = discount && discount.gross !== 0 ? Math.abs(discount.gross) : null;
  const billed = totals.totalTravelComp;
  const combined = I + 0.9 * billed;

  const serviceRows = Object.entries(services)
    .map(([name, s]) => ({ name, ...s, income: (s.incomeBase * R) / 100 + s.flatIncome }))
    .sort((a, b) => b.income - a.income);
  const serviceFooter = serviceRows.reduce(
    (f, r) => ({ count: f.count + r.count, gross: f.gross + r.gross, income: f.income + r.income }),
    { count: 0, gross: 0, income: 0 },
  );

  return {
    payRate: P,
    currentRate: R,
    revenue: { total, yearly: total / (M / 12), monthly: total / M, weekly: total / W, daily: total / D },
    income: { total: I, monthly: I / M, weekly: I / W },
    reductions: X === null ? null : { total: -X, yours: (-X * R) / 100, monthly: (-X * R) / 100 / M },
    travel: { billed, yours: 0.9 * billed, monthly: (0.9 * billed) / M },
    combined: { total: combined, monthly: combined / M, weekly: combined / W },
    serviceRows,
    serviceFooter,
    monthIncome: trends.map((p) => ({
      ...p,
      rate: rate(p.month),
      estimatedIncome: Math.round((p.incomeBase * rate(p.month)) / 100 + p.flatIncome),
    })),
  };
}

export const MONTH_NAMES = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'] as const;

export type OverlayRow = { monthName: string } & Record<string, number | string>;

export function buildYearlyOverlay(trends: readonly Partial<TrendPoint>[]): { rows: OverlayRow[]; years: string[] } {
  const rows: OverlayRow[] = MONTH_NAMES.map((monthName) => ({ monthName }));
  const years = new Set<string>();
  for (const p of trends) {
    if (!p.month) continue;
    const [year, mo] = p.month.split('-');
    years.add(year);
    const row = rows[Number(mo) - 1];
    if (row) row[year] = p.shoots ?? 0;
  }
  return { rows, years: [...years].sort() };
}
