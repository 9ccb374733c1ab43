import { describe, expect, it } from 'vitest';
import { PRICE_LIST, type PriceItem } from '../pricing/priceList';
import {
  bookingSqft,
  cleanBookingText,
  countPayPeriods,
  detectServices,
  discountCode,
  hasHomeMeasurement,
  hasWeekendCode,
  listingKind,
  listingType,
  parseDollars,
  payRateForTenure,
  priceForImageCount,
  priceForSqft,
  servicesPart,
  tripChargeCode,
} from './earnings';
import { formatMoney } from './money';

const row = (name: string) => PRICE_LIST.find((r) => r.name === name) as PriceItem;
const booking = (head: string, services: string, billing = 'Billing: card') =>
  `${head}<br>Services:<br/>${services}<BR />${billing}`;

describe('booking codes', () => {
  it('cleans tags and spaces before matching', () => {
    expect(cleanBookingText('a<br>b<BR/>c<br />d<b>e</b>&nbsp;f&amp;g')).toBe('a\nb\nc\nde f&amp;g');
  });

  it('reads no code at all without a billing marker', () => {
    const text = 'Services: tc45 %% wk %% DHdisc-20 %% Home Measurement';
    expect(servicesPart(text)).toBeNull();
    expect([tripChargeCode(text), hasWeekendCode(text), hasHomeMeasurement(text), discountCode(text)]).toEqual([0, false, false, 0]);
  });

  it('starts the services part 600 characters before billing when there is no services heading', () => {
    const text = `tc99 %%${'x'.repeat(600)}Billing:`;
    expect(servicesPart(text)).toHaveLength(600);
    expect(tripChargeCode(text)).toBe(0);
    expect(tripChargeCode(`tc99 %%${'x'.repeat(590)}Billing:`)).toBe(99);
  });

  // [services text, trip charge, weekend, home measurement, discount]
  it.each<[string, number, boolean, boolean, number]>([
    ['TC45 %%', 45, false, false, 0],
    [`tc45 ${'y'.repeat(99)}%%`, 45, false, false, 0],
    [`tc45 ${'y'.repeat(100)}%%`, 0, false, false, 0],
    ['etc45 %%', 0, false, false, 0],
    ['tc45', 0, false, false, 0],
    ['tc 45 %%', 0, false, false, 0],
    ['WKEND fee<br>%%', 0, true, false, 0],
    ['awk %%', 0, false, false, 0],
    ['home \n measurement', 0, false, true, 0],
    ['dhdisc-12.5 %%', 0, false, false, 12.5],
    ['DHdisc-30', 0, false, false, 0],
  ])('reads %j', (services, tc, wk, home, disc) => {
    const text = booking('Type: MLS-House', services);
    expect([tripChargeCode(text), hasWeekendCode(text), hasHomeMeasurement(text), discountCode(text)]).toEqual([tc, wk, home, disc]);
  });

  it.each([
    ['Notes<br>Listing Type:  PORT - Builder  <br>Services: Type: nope', 'PORT - Builder'],
    ['Subtype: PORT<br>Services:', 'MLS-House'],
    ['nothing here', 'MLS-House'],
  ])('reads the listing type of %j', (text, type) => {
    expect(listingType(text)).toBe(type);
  });

  it.each([
    ['PORT - Builder', 'BCD'],
    ['port commercial', 'CR'],
    ['Retail', 'CR'],
    ['PORT Apartment', 'AMF'],
    ['Multi-Family', 'AMF'],
    ['multifamily', 'AMF'],
    ['multi  family', 'MLS'],
    ['MLS-House', 'MLS'],
  ])('classes %j as %s', (type, kind) => {
    expect(listingKind(type)).toBe(kind);
  });

  it.each<[string | undefined, number]>([
    [undefined, 0],
    ['', 0],
    ['Free', 0],
    ['$0.06/sf', 0.06],
    ['$1,200', 1],
    ['from $79', 79],
  ])('parses dollars of %j', (text, value) => {
    expect(parseDollars(text)).toBe(value);
  });
});

describe('tier pricing', () => {
  it.each<[string, number, string | undefined, number]>([
    ['36 Images', 0, undefined, 179],
    ['36 Images', 2400, undefined, 206],
    ['36 Images', 1999, undefined, 179],
    ['36 Images', 12000, undefined, 439],
    ['MLS Std', 5999, undefined, 349],
    ['MLS Std', 6000, undefined, 360],
    ['MLS Std', 7500, undefined, 450],
    ['PORT Prm', 10000, undefined, 1500],
    ['MLS 2D', 4000, undefined, 99],
    ['Aerial Mini 2i', 3000, 'PORT', 149],
    ['Aerial Mini 2i', 3000, 'nope', 79],
    ['Aerial Mini 2i', 3000, undefined, 79],
    ['Mini', 3000, undefined, 119],
  ])('prices %s at %i sq ft (label %s) at %d', (name, sqft, label, price) => {
    expect(priceForSqft(row(name), sqft, label)).toBeCloseTo(price, 9);
  });

  it('reads a "10k-12,999" bound as ten thousand', () => {
    const zillow = row('Zillow 360 Tour');
    expect(priceForSqft(zillow, 11000)).toBe(450);
    expect(priceForSqft(zillow, 13000)).toBe(160);
  });

  it.each([
    [12, 299 + 40],
    [22, 399 + 40],
    [1, 149],
    [10, 299],
    [60, 699 + 200],
  ])('prices the builder row for %i images at %d', (count, price) => {
    expect(priceForImageCount(row('Builders / Designers (BCD)'), count)).toBe(price);
  });
});

const shoot = (description: string, summary = 'Shoot', tags: string[] = []) => ({ description, summary, tags });
const names = (description: string, summary?: string, tags?: string[]) =>
  detectServices(shoot(description, summary, tags)).services.map((l) => [l.name, l.gross, l.incomeBase, l.flatIncome]);

describe('detectServices', () => {
  it('prices a 38-image MLS house at the nearer smaller package', () => {
    expect(names('Type: MLS-House<br>Sq Ft: 2,400<br>Services: Full Shoot: 38')).toEqual([['36 Images', 206, 206, 0]]);
  });

  it.each<[string, string, unknown[]]>([
    ['PORT - Builder', 'Photography: 12', ['Builders / Designers (BCD)', 339, 339, 0]],
    ['PORT - Builder', 'Photography: 22', ['Builders / Designers (BCD)', 439, 439, 0]],
    ['PORT - Builder', 'Photography: 1', ['Builders / Designers (BCD)', 149, 149, 0]],
    ['PORT Retail', 'Photography: 10', ['Commercial / Retail (CR)', 349, 349, 0]],
    ['PORT House', 'Photography: 10', ['Apartment / Multi-Family (AMF)', 399, 399, 0]],
    ['MLS-House', 'Airbnb/Lease: 12', ['Airbnb/Lease 12i', 169, 169, 0]],
    ['MLS-House', 'Exterior Only: 8', ['Exterior Only', 79, 79, 0]],
    ['MLS-House', 'Mini Shoot: 40', ['Mini', 119, 119, 0]],
    ['MLS-House', 'Reshoot: 3', ['Reshoot', 89, 89, 0]],
  ])('prices a %s listing with %j', (type, entry, line) => {
    expect(names(`Type: ${type}<br>Services: ${entry}`)).toEqual([line]);
  });

  it('takes the first photography entry in the text', () => {
    expect(names('Type: MLS-House<br>Standard 25<br>Services: Full Shoot: 50')).toEqual([['25 Images', 139, 139, 0]]);
  });

  it.each<[string, string, unknown[]]>([
    ['MLS-House', 'Aerial Photos: 8', ['Aerial Standard 5i', 149, 149, 0]],
    ['PORT House', 'Aerial Photos: 3', ['Aerial Mini 2i', 169, 169, 0]],
    ['MLS-House', 'Aerial Photos: 4', ['Aerial Mini 2i', 79 + 30, 109, 0]],
    ['MLS-House', 'Aerial Curb Appeal Video and Photo: 5', ['Aerial Standard 5i + Curb Appeal Vid', 179, 179, 0]],
    ['PORT House', 'Drone then video', ['Aerial Curb Appeal Video 30 sec', 119, 119, 0]],
  ])('prices aerials of a %s listing with %j', (type, entry, line) => {
    expect(names(`Type: ${type}<br>Services: ${entry}`)).toEqual([line]);
  });

  it('needs drone and video on one line', () => {
    expect(names('Services: drone<br>video')).toEqual([]);
  });

  // [type, size line, services, line]
  it.each<[string, string, string, unknown[]]>([
    ['MLS-House', '3,200', '2D plan', ['MLS 2D', 69, 0, 12]],
    ['PORT House', '3,200', '2D plan', ['PORT 2D', 129, 0, 15]],
    ['MLS-House', '5,000', 'MLS 3D plan', ['MLS 3D/floor', 124, 0, 14]],
    ['MLS-House', '7,500', '3d/floor', ['MLS 3D/floor', 149, 149, 0]],
    ['MLS-House', 'N/A', '3Dplan floor', ['MLS 3D/floor', 99, 99, 0]],
  ])('pays the floor plan of a %s listing of %s sq ft', (type, size, services, line) => {
    expect(names(`Type: ${type}<br>Sq Ft: ${size}<br>Services: ${services}`, 'Shoot', ['Floor Plan'])).toEqual([line]);
  });

  it.each<[string, string, unknown[]]>([
    ['MLS-House', '7,500', ['MLS Std', 450, 0, 450 * 0.33]],
    ['PORT House', '2,100', ['PORT Std', 349, 0, 349 * 0.33]],
    ['MLS-House', '100 PRM', ['MLS Prm', 199, 0, 199 * 0.33]],
  ])('gives a third of a %s Matterport of %s', (type, size, line) => {
    const [got] = names(`Type: ${type}<br>Sq Ft: ${size}<br>Services: scan`, 'Shoot', ['Matterport']);
    expect(got[0]).toBe(line[0]);
    got.slice(1).forEach((value, i) => expect(value).toBeCloseTo(line[i + 1] as number, 9));
  });

  // The size billed is the one the statistics count: never the lot's.
  it.each<[string, number]>([
    ['Sq Ft: N/A<br>Lot Sq Ft: 9,000', 0],
    ['Lot Sq Ft: 9,000', 0],
    ['Lot Sq Ft: 9,000<br>Sq Ft: 2,100', 2100],
    ['Sq Ft:<br> 3,400 (approx)', 3400],
    ['Sq Ft: about 3,400', 0],
  ])('reads the size of %j as %i', (text, sqft) => {
    expect(bookingSqft(cleanBookingText(text))).toBe(sqft);
  });

  it('finds the sections in the text itself when lower-casing changes its length', () => {
    const text = 'İİ Type: PORT House<br>Services: tc40 %% Home Measurement<br>Billing: card';
    expect(servicesPart(text)).toBe('Services: tc40 %% Home Measurement\n');
    expect(listingType(text)).toBe('PORT House');
    expect(tripChargeCode(text)).toBe(40);
  });

  it.each<[string, string, unknown[]]>([
    ['PORT - Builder', '2 min film', ['Full HD', 399, 399, 0]],
    ['PORT House', 'clip', ['SparkClips Trio', 159, 159, 0]],
    ['PORT Retail', '12 min', ['Full HD', 449, 449, 0]],
    ['MLS Apartment', 'Full HD', ['Full HD', 319, 319, 0]],
  ])('prices the video of a %s listing with %j', (type, services, line) => {
    expect(names(`Type: ${type}<br>Services: ${services}`, 'Shoot', ['Video'])).toEqual([line]);
  });

  it('bills add-ons without income and reads title codes as whole case-sensitive words', () => {
    const services = names('Services: Digital Twilight, hue-lift, Virtual Staging', 'Smith GGA BS gg');
    expect(services.map((l) => l[0])).toEqual(['Blue Sky replacement', 'Digital Twilight', 'Aerial Green Grass', 'HueLift', 'Virtual Staging']);
    expect(services.every((l) => l[2] === 0 && (l[1] as number) > 0)).toBe(true);
    expect(names('', 'Smith GG').map((l) => l[0])).toEqual(['Green Grass enhance']);
  });

  it('adds the fee lines, both discounts and the trip charge outside gross', () => {
    const est = detectServices(
      shoot(booking('Type: PORT House', 'Photography: 10 tc35 %% wk %% Home  Measurement DHdisc-20 %%'), 'Job (DH-123)'),
    );
    expect(est.services.map((l) => [l.name, l.gross, l.incomeBase, l.flatIncome])).toEqual([
      ['Apartment / Multi-Family (AMF)', 399, 399, 0],
      ['Weekend Fee', 29, 0, 29],
      ['Home Measurement', 10, 0, 10],
      ['Contract Discount', -20, -20, 0],
      ['Contract Discount', -50, -50, 0],
    ]);
    expect([est.gross, est.incomeBase, est.flatIncome, est.tc]).toEqual([399 + 29 + 10 - 70, 399 - 70, 39, 35]);
  });

  it('gives no builder discount on an MLS listing and all zeros for an empty event', () => {
    expect(names('Type: MLS-House', 'Job (DH-123)')).toEqual([]);
    expect(detectServices({})).toEqual({ gross: 0, incomeBase: 0, flatIncome: 0, tc: 0, services: [] });
  });
});

describe('shared rules', () => {
  it.each([
    [1234.5, '$1,234.50'],
    [-50, '-$50.00'],
    [0, '$0.00'],
    [-0.004, '-$0.00'],
    [1234567.891, '$1,234,567.89'],
  ])('formats %d as %s', (value, text) => {
    expect(formatMoney(value)).toBe(text);
  });

  it.each([
    ['2024-07', '2024-01-15', 33],
    ['2024-08', '2024-01-15', 35],
    ['2024-07', '2024-01-01', 35],
    ['2023-12', '2024-01-01', 33],
    ['2025-01', '2024-01-01', 37],
    ['2027-01', '2024-01-01', 41],
    ['2028-12', '2024-01-01', 43],
    ['2029-01', '2024-01-01', 45],
  ])('pays the month %s for a hire on %s at %i percent', (month, hire, rate) => {
    expect(payRateForTenure(month, hire)).toBe(rate);
  });

  it.each([
    ['2024-06-01', '2024-06-06', 1],
    ['2024-06-07', '2024-06-14', 2],
    ['2024-06-03', '2024-06-16', 2],
    ['2024-06-07', '2024-06-07', 1],
    ['2024-03-01', '2024-03-29', 5],
    ['2024-03-08', '2024-03-15', 2],
    // Across the spring and autumn clock changes.
    ['2024-03-08', '2024-03-14', 1],
    ['2024-03-01', '2024-03-14', 2],
    ['2024-11-01', '2024-11-07', 1],
    ['2024-10-25', '2024-11-08', 3],
  ])('counts the pay weeks from %s to %s as %i', (start, end, n) => {
    expect(countPayPeriods(start, end)).toBe(n);
  });
});
