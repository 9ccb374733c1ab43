import { describe, expect, it } from 'vitest';
import { aggregateStats, buildYearlyOverlay, emptyTotals, hourOfTime, incomeFigures, type TrendPoint } from './statsAggregation';

const NOTES = '<br>PHOTOG ONLY<br>Total raw files: 120';
const shoot = (over: Record<string, unknown> = {}) => ({
  summary: 'Shoot',
  date: '2024-06-07',
  time: '9:30am',
  location: '1 Main St',
  tags: [] as string[],
  description: `Type: MLS-House<br>Sq Ft: 2,400<br>Services: Full Shoot: 36${NOTES}`,
  ...over,
});
const fixed = () => 0.5;

describe('aggregateStats', () => {
  it('counts a plain shoot in every figure', () => {
    const r = aggregateStats([shoot()], fixed);
    expect(r.summary).toMatchObject({ totalShoots: 1, groundImages: 36, totalRaw: 120, lowestSqFt: 2400, highestSqFt: 2400 });
    expect(r.weekdays).toEqual({ '0': 0, '1': 0, '2': 0, '3': 0, '4': 0, '5': 1, '6': 0 });
    expect(r.hours).toEqual({ '9': 1 });
    expect(r.trends).toEqual([
      {
        month: '2024-06', shoots: 1, marketRate: 6.5, Standard: 1, Premium: 0, Luxury: 0,
        AttachmentRate: 0, AddonRate: 0, revenue: 206, incomeBase: 206, flatIncome: 0, travelComp: 0,
      },
    ]);
    expect(r.services).toEqual({ '36 Images': { count: 1, gross: 206, incomeBase: 206, flatIncome: 0 } });
    expect(r.totals).toEqual({ totalRevenue: 206, totalIncomeBase: 206, totalFlatIncome: 0, totalTravelComp: 0 });
  });

  it('books a cx fee as a cancellation and ignores other cancellations', () => {
    const r = aggregateStats(
      [
        { summary: 'CX  Fee Smith', date: '2024-05-02' },
        { summary: 'cx Smith', date: '2024-05-03', location: 'x', description: 'PHOTOG ONLY' },
        shoot({ summary: 'CXL Smith' }),
        shoot({ summary: 'cxfee Smith' }),
      ],
      fixed,
    );
    expect(r.summary.totalShoots).toBe(2);
    expect(r.trends.map((p) => [p.month, p.shoots, p.revenue, p.flatIncome, p.AttachmentRate])).toEqual([
      ['2024-05', 0, 25, 25, 0],
      ['2024-06', 2, 412, 0, 0],
    ]);
    expect(Object.keys(r.services)).toEqual(['Cancellation Fee', '36 Images']);
    expect(r.services['Cancellation Fee']).toEqual({ count: 1, gross: 25, incomeBase: 0, flatIncome: 25 });
  });

  it.each([
    ['without photographer notes', { description: 'Type: MLS<br>photog only' }],
    ['with a blank location', { location: '  ' }],
    ['titled Open', { summary: ' Open slot' }],
    ['marked unavailable', { summary: 'Dentist UNAVAILABLE' }],
  ])('passes over an event %s', (_, over) => {
    const r = aggregateStats([shoot(over)], fixed);
    expect(r.summary.totalShoots).toBe(0);
    expect(r.trends).toEqual([]);
  });

  it('keeps a title that only starts with the letters of open', () => {
    expect(aggregateStats([shoot({ summary: 'Opening Day Shoot' })], fixed).summary.totalShoots).toBe(1);
  });

  it.each<[string, number | null]>([
    ['12:30am', 0],
    ['12:15pm', 12],
    ['1:00pm', 13],
    ['11:59AM', 11],
    ['9am', null],
    ['', null],
  ])('reads the hour of %j', (time, hour) => {
    expect(hourOfTime(time)).toBe(hour);
  });

  // [size line, tags, tier]
  it.each<[string, string[], keyof TrendPoint]>([
    ['2,499', [], 'Standard'],
    ['2,500', [], 'Premium'],
    ['4,000', [], 'Premium'],
    ['4,001', [], 'Luxury'],
    ['N/A', ['Matterport'], 'Premium'],
    ['N/A', [], 'Standard'],
    ['1', [], 'Standard'],
    ['<br> 3,000', [], 'Premium'],
  ])('puts Sq Ft: %s with tags %j in the %s tier', (size, tags, tier) => {
    const r = aggregateStats([shoot({ tags, description: `Sq Ft: ${size}${NOTES}` })], fixed);
    expect(r.trends[0][tier]).toBe(1);
  });

  it('counts services, add-ons and rates per month', () => {
    const r = aggregateStats(
      [
        shoot({ summary: 'GG BS job', tags: ['Floor Plan', 'Video'], description: `Drone and video<br>Twilight${NOTES}` }),
        shoot({ tags: ['Matterport'], description: `Aerial Photos: 7<br>home measurement${NOTES}` }),
        shoot({ description: `Sq Ft: 5,000${NOTES}` }),
        shoot({ summary: 'gg', description: `Sq Ft: 1,800${NOTES}` }),
      ],
      fixed,
    );
    expect(r.summary).toMatchObject({
      totalShoots: 4, floorPlans: 1, matterports: 1, videosShot: 1, aerialVideos: 1, aerialImages: 7,
      greenGrass: 1, blueSky: 1, twilight: 1, measurement: 1, lowestSqFt: 1800, highestSqFt: 5000,
    });
    expect(r.trends[0]).toMatchObject({ AttachmentRate: 50, AddonRate: 50, Standard: 1, Premium: 2, Luxury: 1 });
  });

  it('adds the trip charge as a service at 90 percent', () => {
    const r = aggregateStats([shoot({ description: `Services: tc40 %%<br>Billing: x${NOTES}` })], fixed);
    expect(r.services['Trip Charge']).toEqual({ count: 1, gross: 40, incomeBase: 0, flatIncome: 36 });
    expect(r.trends[0].travelComp).toBe(40);
    expect(r.totals.totalTravelComp).toBe(40);
  });

  it('rounds rates to one decimal and draws market rates in range', () => {
    const r = aggregateStats([shoot({ tags: ['Video'] }), shoot(), shoot()], () => 0.999);
    expect(r.trends[0].AttachmentRate).toBe(33.3);
    expect(r.trends[0].marketRate).toBe(7.5);
  });

  const monthly = (counts: number[]) =>
    counts.flatMap((n, i) => {
      const month = `${2023 + Math.floor(i / 12)}-${String((i % 12) + 1).padStart(2, '0')}`;
      return Array.from({ length: n }, () => shoot({ date: `${month}-10` }));
    });

  it.each<[number[], number]>([
    [[10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 15], 0],
    [[10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 15], 50],
    [[3, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5], -50],
  ])('computes the growth of %j as %d', (counts, growth) => {
    expect(aggregateStats(monthly(counts), fixed).growth).toBe(growth);
  });
});

const point = (month: string, incomeBase: number, flatIncome = 0): TrendPoint => ({
  month, shoots: 1, marketRate: 6, Standard: 1, Premium: 0, Luxury: 0, AttachmentRate: 0, AddonRate: 0,
  revenue: incomeBase + flatIncome, incomeBase, flatIncome, travelComp: 0,
});

describe('incomeFigures', () => {
  const now = new Date('2026-03-10T12:00:00Z');

  it.each([
    ['150', 100],
    ['', 0],
    ['abc', 0],
    ['33.5%', 33.5],
    ['-4', 0],
  ])('reads the pay-rate text %j as %d', (text, rate) => {
    expect(incomeFigures([], emptyTotals(), {}, text, '', '2024-06-01', '2024-06-30', now).payRate).toBe(rate);
  });

  it('averages revenue over months with data, days and pay weeks', () => {
    const totals = { totalRevenue: 1200, totalIncomeBase: 1000, totalFlatIncome: 50, totalTravelComp: 100 };
    const f = incomeFigures([point('2024-06', 1000, 50)], totals, {}, '40', '', '2024-06-01', '2024-06-31x', now);
    expect(f.revenue.yearly).toBe(14400);
    const g = incomeFigures([point('2024-06', 1000, 50)], totals, {}, '40', '', '2024-06-01', '2024-06-30', now);
    expect(g.revenue).toEqual({ total: 1200, yearly: 14400, monthly: 1200, weekly: 300, daily: 1200 / 29 });
    expect(g.income).toEqual({ total: 450, monthly: 450, weekly: 112.5 });
    expect(g.travel).toEqual({ billed: 100, yours: 90, monthly: 90 });
    expect(g.combined).toEqual({ total: 540, monthly: 540, weekly: 135 });
    expect(g.reductions).toBeNull();
    const six = ['01', '02', '03', '04', '05', '06'].map((m) => point(`2024-${m}`, 0));
    expect(incomeFigures(six, totals, {}, '40', '', '2024-06-01', '2024-06-01', now).revenue).toMatchObject({ yearly: 2400, daily: 1200 });
  });

  // Day counts stand on the calendar, not on hours: a clock change in between adds or loses nothing.
  it.each([
    ['2024-03-09', '2024-03-11', 2],
    ['2024-11-02', '2024-11-04', 2],
    ['2024-03-01', '2024-03-31', 30],
    ['2024-10-31', '2024-11-30', 30],
    ['2024-03-10', '2024-03-10', 1],
  ])('counts the days from %s to %s as %i', (start, end, days) => {
    const totals = { ...emptyTotals(), totalRevenue: 600 };
    expect(incomeFigures([], totals, {}, '33', '', start, end, now).revenue.daily).toBe(600 / days);
  });

  it('uses the hire-date schedule per month for income and the current rate for service rows', () => {
    const trends = [point('2024-06', 100), point('2024-09', 100, 5)];
    const services = {
      'MLS 2D': { count: 2, gross: 200, incomeBase: 200, flatIncome: 0 },
      'Weekend Fee': { count: 1, gross: 29, incomeBase: 0, flatIncome: 29 },
      'Contract Discount': { count: 1, gross: -20, incomeBase: -20, flatIncome: 0 },
    };
    const totals = { totalRevenue: 205, totalIncomeBase: 200, totalFlatIncome: 5, totalTravelComp: 0 };
    const f = incomeFigures(trends, totals, services, '50', '2024-01-15', '2024-06-01', '2024-09-30', now);
    expect(f.currentRate).toBe(39);
    expect(f.income.total).toBeCloseTo(33 + 35 + 5);
    expect(f.monthIncome.map((p) => [p.rate, p.estimatedIncome])).toEqual([[33, 33], [35, 40]]);
    expect(f.serviceRows.map((r) => [r.name, r.income])).toEqual([
      ['MLS 2D', 78],
      ['Weekend Fee', 29],
      ['Contract Discount', -7.8],
    ]);
    expect(f.serviceFooter).toEqual({ count: 4, gross: 209, income: 78 + 29 - 7.8 });
    expect(f.reductions).toEqual({ total: -20, yours: -7.8, monthly: -3.9 });
  });
});

describe('buildYearlyOverlay', () => {
  it('keys each month row by year and sorts the years', () => {
    const { rows, years } = buildYearlyOverlay([
      { month: '2025-01', shoots: 4 },
      { month: '2024-01', shoots: 2 },
      { month: '2024-12', shoots: 7 },
      { shoots: 9 },
    ]);
    expect(years).toEqual(['2024', '2025']);
    expect(rows).toHaveLength(12);
    expect(rows[0]).toEqual({ monthName: 'Jan', '2025': 4, '2024': 2 });
    expect(rows[1]).toEqual({ monthName: 'Feb' });
    expect(rows[11]).toEqual({ monthName: 'Dec', '2024': 7 });
  });
});
