// One small season of bookings that touches every counting rule, checked
// figure by figure against sums worked out by hand from the price list.
import { describe, expect, it } from 'vitest';
import { aggregateStats, incomeFigures } from './statsAggregation';

const NOTES = '<br>PHOTOG ONLY';
const booking = (summary: string, date: string, time: string, description: string, tags: string[] = [], location = '1 Main St') => ({
  summary,
  date,
  time,
  location,
  tags,
  description: `${description}${NOTES}`,
});

const SEASON = [
  // A cancellation with its fee, and one without.
  { summary: 'CX Fee Jones', date: '2024-05-03' },
  { summary: 'cx Jones', date: '2024-05-04', location: '2 Elm St', description: NOTES },
  // 36 images at 2,400 sq ft, green grass from the title.
  booking('Smith GG', '2024-06-07', '9:30am', 'Type: MLS-House<br>Sq Ft: 2,400<br>Services: Full Shoot: 36<br>Total raw files: 120'),
  // A portfolio listing: 10 images, a 2D plan under 4,000 sq ft, blue sky, a trip charge.
  booking('Lee BS', '2024-06-08', '12:30am', 'Type: PORT House<br>Sq Ft: 3,200<br>Services: Photography: 10, 2D plan tc40 %%<br>Billing: card', ['Floor Plan']),
  // A standard Matterport above 6,000 sq ft bills per square foot.
  booking('Garcia', '2024-06-12', '1:00pm', 'Type: MLS-House<br>Sq Ft: 7,500<br>Services: Full Shoot: 50', ['Matterport']),
  // The lot's size is never the house's: priced at the first tier.
  booking('Patel', '2024-06-14', '3:15pm', 'Type: MLS-House<br>Sq Ft: N/A<br>Lot Sq Ft: 9,000<br>Services: Full Shoot: 25<br>Aerial Photos: 7<br>Drone and video', ['Video']),
  // Not shoots: a title beginning with "open", a blank location.
  booking('Open House Kim', '2024-06-15', '10:00am', 'Type: MLS-House<br>Services: Full Shoot: 36'),
  booking('Nguyen', '2024-06-16', '11:00am', 'Type: MLS-House<br>Services: Full Shoot: 36', [], '  '),
  // A mini shoot with twilight, measurement and the weekend code.
  booking('Brown', '2024-06-18', '2:00pm', 'Type: MLS-House<br>Sq Ft: 4,000<br>Services: Mini Shoot: 20, Digital Twilight, Home Measurement wk %%<br>Billing: card'),
  // A builder with both discounts.
  booking('Builder job (DH-77)', '2024-07-05', '9:00am', 'Type: PORT - Builder<br>Sq Ft: 2,000<br>Services: Photography: 12 DHdisc-20 %%<br>Billing: card'),
  booking('Ortiz', '2024-07-06', '12:15pm', 'Type: MLS-House<br>Sq Ft: 1,800<br>Services: Standard: 40, Virtual Staging<br>Billing: card'),
  // "cxl" is not the word cx: a shoot with nothing billed.
  booking('cxl Ortiz', '2024-07-06', '4:00pm', 'Type: MLS-House'),
];

describe('a season of bookings', () => {
  const r = aggregateStats(SEASON, () => 0.5);

  it('counts the shoots and what they delivered', () => {
    expect(r.summary).toEqual({
      totalShoots: 8,
      groundImages: 36 + 10 + 50 + 25 + 20 + 12 + 40,
      aerialImages: 7,
      totalRaw: 120,
      floorPlans: 1,
      matterports: 1,
      videosShot: 1,
      aerialVideos: 1,
      lowestSqFt: 1800,
      highestSqFt: 7500,
      greenGrass: 1,
      blueSky: 1,
      twilight: 1,
      measurement: 1,
    });
    expect(r.weekdays).toEqual({ '0': 0, '1': 0, '2': 1, '3': 1, '4': 0, '5': 3, '6': 3 });
    expect(r.hours).toEqual({ '0': 1, '9': 2, '12': 1, '13': 1, '14': 1, '15': 1, '16': 1 });
    expect(r.growth).toBe(0);
  });

  it('sums every month', () => {
    const rounded = r.trends.map((p) => ({ ...p, flatIncome: Math.round(p.flatIncome * 100) / 100 }));
    expect(rounded).toEqual([
      { month: '2024-05', shoots: 0, marketRate: 6.5, Standard: 0, Premium: 0, Luxury: 0, AttachmentRate: 0, AddonRate: 0, revenue: 25, incomeBase: 0, flatIncome: 25, travelComp: 0 },
      { month: '2024-06', shoots: 5, marketRate: 6.5, Standard: 1, Premium: 3, Luxury: 1, AttachmentRate: 40, AddonRate: 60, revenue: 2300, incomeBase: 1595, flatIncome: 202.5, travelComp: 40 },
      { month: '2024-07', shoots: 3, marketRate: 6.5, Standard: 3, Premium: 0, Luxury: 0, AttachmentRate: 0, AddonRate: 0, revenue: 518, incomeBase: 458, flatIncome: 0, travelComp: 0 },
    ]);
    expect(r.totals.totalRevenue).toBe(2843);
    expect(r.totals.totalIncomeBase).toBe(2053);
    expect(r.totals.totalFlatIncome).toBeCloseTo(227.5, 9);
    expect(r.totals.totalTravelComp).toBe(40);
  });

  it('keeps the services in the order they were first met', () => {
    const rows = Object.entries(r.services).map(([name, s]) => [name, s.count, s.gross, s.incomeBase, Math.round(s.flatIncome * 100) / 100]);
    expect(rows).toEqual([
      ['Cancellation Fee', 1, 25, 0, 25],
      ['36 Images', 1, 206, 206, 0],
      ['Green Grass enhance', 1, 29, 0, 0],
      ['Apartment / Multi-Family (AMF)', 1, 399, 399, 0],
      ['PORT 2D', 1, 129, 0, 15],
      ['Blue Sky replacement', 1, 29, 0, 0],
      ['Trip Charge', 1, 40, 0, 36],
      ['50 Images', 1, 434, 434, 0],
      ['MLS Std', 1, 450, 0, 148.5],
      ['25 Images', 1, 139, 139, 0],
      ['Aerial Standard 5i', 1, 139, 139, 0],
      ['SparkClips Trio', 1, 159, 159, 0],
      ['Mini', 1, 119, 119, 0],
      ['Digital Twilight', 1, 29, 0, 0],
      ['Weekend Fee', 1, 29, 0, 29],
      ['Home Measurement', 1, 10, 0, 10],
      ['Builders / Designers (BCD)', 1, 339, 339, 0],
      ['Contract Discount', 2, -70, -70, 0],
      ['40 Images', 1, 189, 189, 0],
      ['Virtual Staging', 1, 60, 0, 0],
    ]);
  });

  it('gives the income figures of the season at a 40 percent cut', () => {
    const f = incomeFigures(r.trends, r.totals, r.services, '40', '', '2024-05-01', '2024-07-31', new Date('2024-07-31T12:00:00Z'));
    const income = 2053 * 0.4 + 227.5;
    expect(f.income.total).toBeCloseTo(income, 9);
    expect(f.income.monthly).toBeCloseTo(income / 3, 9);
    // May 3 to July 31 touches thirteen Friday-to-Thursday weeks; 91 days.
    expect(f.income.weekly).toBeCloseTo(income / 13, 9);
    expect(f.revenue.daily).toBeCloseTo(2843 / 91, 9);
    expect(f.revenue.yearly).toBeCloseTo(2843 * 4, 9);
    expect(f.reductions).toEqual({ total: -70, yours: -28, monthly: -28 / 3 });
    expect(f.combined.total).toBeCloseTo(income + 36, 9);
  });
});
