// Estimates what one booked shoot billed and what the photographer earned from
// it, from its title, tags and booking text, priced by the firm's price list.
import type { CalendarEventSummary } from '../booking/bookingText';
import { PRICE_LIST, type PriceItem } from '../pricing/priceList';
import { dayNumber, weekdayOfDay } from './calendarDays';

export interface ServiceLine {
  name: string;
  gross: number;
  incomeBase: number;
  flatIncome: number;
}

export interface ServiceEstimate {
  gross: number;
  incomeBase: number;
  flatIncome: number;
  tc: number;
  services: ServiceLine[];
}

/** Billed to the client, never part of the photographer's percentage. */
export const ADD_ON_SERVICES: ReadonlySet<string> = new Set([
  'Rain Blue Sky replacement',
  'Blue Sky replacement',
  'Sunset Sky replacement',
  'Green Grass enhance',
  'Aerial Green Grass',
  'Bundle Aerial Green Grass',
  'HueLift',
  'Digital Twilight',
  'YouTube',
  'Social Media Teaser',
  'Vertical Reel',
  'Virtual Staging',
  'ClearPane',
  'TV Screen Replacement',
  'Keepsake Photo Album',
  'Processing',
]);

export type ListingKind = 'BCD' | 'CR' | 'AMF' | 'MLS';

export function cleanBookingText(text: string): string {
  return text
    .replace(/<br\s*\/?>/gi, '\n')
    .replace(/<[^>]*>/g, '')
    .replace(/&nbsp;/g, ' ');
}

/** The booking text as the service detection reads it. */
export function matchingText(text: string): string {
  return cleanBookingText(text).replace(/&amp;/g, '&');
}

export function servicesPart(text: string): string | null {
  const clean = cleanBookingText(text);
  // Searched in the text itself, not a lower-cased copy: lower-casing can change
  // a character's length ("İ") and shift every position after it.
  const billing = clean.search(/billing:/i);
  if (billing < 0) return null;
  const services = clean.search(/services:/i);
  const start = services >= 0 && services < billing ? services : Math.max(0, billing - 600);
  return clean.slice(start, billing);
}

// A booking code counts only when a "%%" follows it within 100 characters.
const CODE_TAIL = '[\\s\\S]{0,100}?%%';

export function tripChargeCode(text: string): number {
  const part = servicesPart(text);
  if (part === null) return 0;
  const m = new RegExp(`\\btc(\\d+)(?!\\d)${CODE_TAIL}`, 'i').exec(part);
  return m ? parseInt(m[1], 10) : 0;
}

export function hasWeekendCode(text: string): boolean {
  const part = servicesPart(text);
  return part !== null && new RegExp(`\\bwk${CODE_TAIL}`, 'i').test(part);
}

export function hasHomeMeasurement(text: string): boolean {
  const part = servicesPart(text);
  return part !== null && /home\s+measurement/i.test(part);
}

export function discountCode(text: string): number {
  const part = servicesPart(text);
  if (part === null) return 0;
  const m = new RegExp(`\\bDHdisc-(\\d+(?:\\.\\d+)?)(?!\\.?\\d)${CODE_TAIL}`, 'i').exec(part);
  return m ? parseFloat(m[1]) : 0;
}

export function listingType(text: string): string {
  const clean = cleanBookingText(text);
  const services = clean.search(/services:/i);
  const head = services >= 0 ? clean.slice(0, services) : clean;
  const m = /\btype:[ \t]*([^\n]*)/i.exec(head);
  return m ? m[1].trim() : 'MLS-House';
}

export function isPortListing(type: string): boolean {
  return /^port/i.test(type);
}

export function listingKind(type: string): ListingKind {
  if (/builder/i.test(type)) return 'BCD';
  if (/commercial|retail/i.test(type)) return 'CR';
  if (/apartment|multi.?family/i.test(type)) return 'AMF';
  return 'MLS';
}

export function parseDollars(text: string | null | undefined): number {
  if (!text) return 0;
  const m = /\$(\d+(?:\.\d+)?)/.exec(text);
  return m ? parseFloat(m[1]) : 0;
}

const cleanSizeLabel = (label: string) => label.replace(/,/g, '').replace(/sqft/gi, '').trim();

function sizeTierApplies(label: string, sqft: number): boolean {
  const open = /^(\d+(?:\.\d+)?)k\+?$/i.exec(label);
  if (open) return sqft >= parseFloat(open[1]) * 1000;
  const range = /^(\d+)(k?)\s*[-–]\s*(\d+)(k?)$/i.exec(label);
  if (!range) return false;
  const bound = (digits: string, k: string) => parseInt(digits, 10) * (k ? 1000 : 1);
  return bound(range[1], range[2]) <= sqft && sqft <= bound(range[3], range[4]);
}

// A tier priced per square foot ("$0.06/sf") bills that rate times the size.
function tierPrice(price: string, sqft: number): number {
  return /\/sf/i.test(price) ? parseDollars(price) * sqft : parseDollars(price);
}

export function priceForSqft(row: PriceItem, sqft: number, label?: string): number {
  if (!row.tiers || row.tiers.length === 0) return parseDollars(row.price);
  const tiers = row.tiers;
  if (!/\d{3,}/.test(cleanSizeLabel(tiers[0].label))) {
    const named = label === undefined ? undefined : tiers.find((t) => t.label === label);
    return tierPrice((named ?? tiers[0]).price, sqft);
  }
  const hit = tiers.find((t) => sizeTierApplies(cleanSizeLabel(t.label), sqft));
  return tierPrice((hit ?? tiers[0]).price, sqft);
}

export function priceForImageCount(row: PriceItem, count: number): number {
  if (!row.tiers || row.tiers.length === 0) return parseDollars(row.price);
  let chosen: { lower: number; upper: number; price: string } | null = null;
  for (const tier of row.tiers) {
    const label = tier.label.toLowerCase().replace(/\s*img/g, '').trim();
    const range = /^(\d+)\s*[-–]\s*(\d+)$/.exec(label);
    const single = /^(\d+)$/.exec(label);
    if (!range && !single) continue;
    const lower = parseInt(range ? range[1] : single![1], 10);
    const upper = parseInt(range ? range[2] : single![1], 10);
    if (lower <= count && (chosen === null || lower > chosen.lower)) chosen = { lower, upper, price: tier.price };
  }
  if (chosen === null) return parseDollars(row.tiers[0].price);
  return parseDollars(chosen.price) + Math.max(0, count - chosen.upper) * 20;
}

// The first photography entry of a booking text: its keyword and image count.
const PHOTO_ENTRY = /(Full Shoot|Mini Shoot|Exterior Only|Reshoot|Airbnb\/Lease|Photography|Standard)[:\s]*(\d+)/i;
const AERIAL_ENTRY = /(Aerial Curb Appeal Video and Photo|Aerial Photos)[:\s]*(\d+)/i;

export function photoEntry(t: string): { text: string; count: number } | null {
  const m = PHOTO_ENTRY.exec(t);
  return m ? { text: m[0].toLowerCase(), count: parseInt(m[2], 10) } : null;
}

/** The image count of the first aerial entry, whichever form comes first. */
export function aerialEntryCount(t: string): number | null {
  const m = AERIAL_ENTRY.exec(t);
  return m ? parseInt(m[2], 10) : null;
}

export function hasLineWith(t: string, pattern: RegExp): boolean {
  return t.split('\n').some((line) => pattern.test(line));
}

/**
 * The size of the property: the leading whole number after the first "Sq Ft:"
 * that is not part of "Lot Sq Ft:" (white space and line breaks skipped,
 * commas removed), 0 when there is none. `t` is the matching text.
 */
export function bookingSqft(t: string): number {
  const label = /(?<!Lot )Sq Ft:/.exec(t);
  if (!label) return 0;
  const rest = t.slice(label.index + label[0].length).replace(/^\s+/, '');
  const digits = /^[\d,]*/.exec(rest)![0].replace(/,/g, '');
  return digits === '' ? 0 : parseInt(digits, 10);
}

const findRow = (name: string, match: Partial<Pick<PriceItem, 'category' | 'subCategory'>> = {}) =>
  PRICE_LIST.find(
    (r) =>
      r.name === name &&
      (match.category === undefined || r.category === match.category) &&
      (match.subCategory === undefined || r.subCategory === match.subCategory),
  );

const nearestPackage = (n: number) =>
  [25, 36, 40, 50].reduce((best, v) => (Math.abs(v - n) < Math.abs(best - n) ? v : best));

export function detectServices(event: Partial<Pick<CalendarEventSummary, 'description' | 'summary' | 'tags'>>): ServiceEstimate {
  const description = event.description ?? '';
  const title = event.summary ?? '';
  const tags = Array.isArray(event.tags) ? event.tags : [];
  const t = matchingText(description);
  const est: ServiceEstimate = { gross: 0, incomeBase: 0, flatIncome: 0, tc: 0, services: [] };
  const push = (line: ServiceLine) => {
    est.services.push(line);
    est.gross += line.gross;
    est.incomeBase += line.incomeBase;
    est.flatIncome += line.flatIncome;
  };
  const addRow = (row: PriceItem | undefined, label?: string) => {
    if (!row) return;
    const p = priceForSqft(row, sqft, label);
    if (p !== 0) push({ name: row.name, gross: p, incomeBase: ADD_ON_SERVICES.has(row.name) ? 0 : p, flatIncome: 0 });
  };

  const sqft = bookingSqft(t);
  const type = listingType(description);
  const port = isPortListing(type);
  const kind = listingKind(type);

  const photo = photoEntry(t);
  if (photo) {
    const m = photo.text;
    if (m.includes('airbnb') || m.includes('lease')) addRow(findRow('Airbnb/Lease 12i'));
    else if (m.includes('exterior only')) addRow(findRow('Exterior Only'));
    else if (/\bmini\b/.test(m)) addRow(findRow('Mini'));
    else if (m.includes('reshoot')) addRow(findRow('Reshoot'));
    else if (port) {
      const name = /builder/i.test(type)
        ? 'Builders / Designers (BCD)'
        : /commercial|retail/i.test(type)
          ? 'Commercial / Retail (CR)'
          : 'Apartment / Multi-Family (AMF)';
      const row = findRow(name);
      const p = row ? priceForImageCount(row, photo.count) : 0;
      if (row && p !== 0) push({ name: row.name, gross: p, incomeBase: p, flatIncome: 0 });
    } else {
      addRow(findRow(`${nearestPackage(photo.count)} Images`, { category: 'Photography', subCategory: 'MLS Photos' }));
    }
  }

  const aerialRule = (standardName: string, miniName: string, n: number) => {
    const standard = n >= 5;
    const row = findRow(standard ? standardName : miniName);
    if (!row) return;
    const base = priceForSqft(row, sqft, port ? 'PORT' : 'MLS');
    const extra = Math.max(0, n - (standard ? 5 : 2));
    const each = port ? 20 : standard ? 10 : 15;
    const amount = base + extra * each;
    push({ name: row.name, gross: amount, incomeBase: amount, flatIncome: 0 });
  };
  const curb = /Aerial Curb Appeal Video and Photo[:\s]*(\d+)/i.exec(t);
  const aerialPhotos = /Aerial Photos[:\s]*(\d+)/i.exec(t);
  if (curb) aerialRule('Aerial Standard 5i + Curb Appeal Vid', 'Aerial Mini 2i + Curb Appeal Vid', parseInt(curb[1], 10));
  else if (aerialPhotos) aerialRule('Aerial Standard 5i', 'Aerial Mini 2i', parseInt(aerialPhotos[1], 10));
  else if (hasLineWith(t, /drone.*video/i)) addRow(findRow('Aerial Curb Appeal Video 30 sec'));

  if (tags.includes('Floor Plan')) {
    const threeD = /(mls|port)\s+3d/i.test(t) || /3d[/\s]floor/i.test(t) || /\b3d\w*\s+floor/i.test(t);
    const row = findRow(`${port ? 'PORT' : 'MLS'} ${threeD ? '3D/floor' : '2D'}`, { category: 'Virtual/3D', subCategory: 'Floor Plan' });
    const p = row ? priceForSqft(row, sqft) : 0;
    if (row && p !== 0) {
      const flat = sqft > 0 && sqft < 4000 ? (port ? 15 : 12) : sqft >= 4000 && sqft <= 6000 ? 14 : 0;
      push({ name: row.name, gross: p, incomeBase: flat === 0 ? p : 0, flatIncome: flat });
    }
  }

  if (tags.includes('Matterport')) {
    const premium = /premium|prm/i.test(t);
    const row = findRow(`${port ? 'PORT' : 'MLS'} ${premium ? 'Prm' : 'Std'}`, { category: 'Virtual/3D', subCategory: 'Matterport' });
    const p = row ? priceForSqft(row, sqft) : 0;
    if (row && p !== 0) push({ name: row.name, gross: p, incomeBase: 0, flatIncome: p * 0.33 });
  }

  if (tags.includes('Video')) {
    const name = /full hd|2.?min/i.test(t) ? 'Full HD' : 'SparkClips Trio';
    addRow(findRow(name, { subCategory: 'Video' }), port ? kind : undefined);
  }

  if (/\bGG\b/.test(title)) addRow(findRow('Green Grass enhance'));
  if (/\bBS\b/.test(title)) addRow(findRow('Blue Sky replacement'));
  if (/digital twilight/i.test(t)) addRow(findRow('Digital Twilight'));
  if (/\bGGA\b/.test(title)) addRow(findRow('Aerial Green Grass'));
  if (/hue.?lift/i.test(t)) addRow(findRow('HueLift'));
  if (/virtual staging/i.test(t)) addRow(findRow('Virtual Staging'));

  est.tc = tripChargeCode(description);
  if (hasWeekendCode(description)) push({ name: 'Weekend Fee', gross: 29, incomeBase: 0, flatIncome: 29 });
  if (hasHomeMeasurement(description)) push({ name: 'Home Measurement', gross: 10, incomeBase: 0, flatIncome: 10 });
  const discount = discountCode(description);
  if (discount > 0) push({ name: 'Contract Discount', gross: -discount, incomeBase: -discount, flatIncome: 0 });
  if (port && /\([^()]*DH-\d+[^()]*\)/i.test(title)) push({ name: 'Contract Discount', gross: -50, incomeBase: -50, flatIncome: 0 });
  return est;
}

/** Percent cut by length of service; month YYYY-MM, hireDate YYYY-MM-DD. */
export function payRateForTenure(month: string, hireDate: string): number {
  const mm = /^(\d{4})-(\d{2})/.exec(month);
  const hm = /^(\d{4})-(\d{2})-(\d{2})/.exec(hireDate);
  if (!mm || !hm) return 33;
  let m = (Number(mm[1]) - Number(hm[1])) * 12 + (Number(mm[2]) - Number(hm[2]));
  if (Number(hm[3]) > 1) m = Math.max(0, m - 1);
  if (m < 6) return 33;
  if (m < 12) return 35;
  if (m < 24) return 37;
  if (m < 36) return 39;
  if (m < 48) return 41;
  if (m < 60) return 43;
  return 45;
}

/** Number of Friday-to-Thursday pay weeks touched from start to end, at least 1. */
export function countPayPeriods(start: string, end: string): number {
  const s = dayNumber(start);
  const e = dayNumber(end);
  if (s === null || e === null) return 1;
  const d = weekdayOfDay(s);
  const friday = s + (d <= 5 ? 5 - d : 6);
  if (friday > e) return 1;
  return 1 + Math.floor((e - friday) / 7);
}
