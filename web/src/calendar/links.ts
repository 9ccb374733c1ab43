// Addresses built from a booking: the firm's client dashboard and gallery
// search, the maps apps, and the phone numbers inside the instructions.

/** Deployment keys of the firm's pages. */
export const CLIENT_DASHBOARD_KEY = 'client_dashboard_url';
export const GALLERY_SEARCH_KEY = 'gallery_search_url';
export const EBUSINESS_CARD_KEY = 'ebusiness_card_url';

const GOOGLE_MAPS_SEARCH = 'https://www.google.com/maps/search/?api=1&query=';
const APPLE_MAPS_SEARCH = 'https://maps.apple.com/?q=';

function withoutTrailingSlash(base: string): string {
  return base.replace(/\/+$/, '');
}

/** Lower case, apostrophes dropped, every other run of non-alphanumerics one "-". */
export function locationSlug(location: string): string {
  return location
    .toLowerCase()
    .replace(/['\u2019]/g, '')
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
}

/** The property's page on the client dashboard; empty without a location or an address. */
export function clientDashboardUrl(location: string, base: string): string {
  if (!location || !base) return '';
  return `${withoutTrailingSlash(base)}/dashboard/guest/${locationSlug(location)}`;
}

/** The back-office gallery search for a company; empty without an address. */
export function companySearchUrl(company: string, base: string): string {
  if (!base) return '';
  const name = encodeURIComponent(company).replace(/%20/g, '+');
  return (
    `${withoutTrailingSlash(base)}/gallery/index` +
    '?GallerySearch%5Bid%5D=&GallerySearch%5Bclient%5D=&GallerySearch%5BgalleryAuthor%5D=&GallerySearch%5Bgroup%5D=' +
    name +
    '&GallerySearch%5Baddress%5D=&GallerySearch%5BdateCreated%5D=&page=1'
  );
}

export function googleMapsUrl(location: string): string {
  return GOOGLE_MAPS_SEARCH + encodeURIComponent(location);
}

export function appleMapsUrl(location: string): string {
  return APPLE_MAPS_SEARCH + encodeURIComponent(location);
}

/** The e-business card page with the photographer's full name as its fragment. */
export function ebusinessCardUrl(base: string, name: { first: string; last: string }): string {
  const fullName = `${name.first} ${name.last}`.trim();
  return `${base}#${encodeURIComponent(fullName)}`;
}

/** "tel:" and every digit of the number, a country prefix 1 included. */
export function telUrl(phone: string): string {
  return `tel:${phone.replace(/\D/g, '')}`;
}

// An optional +1 prefix, an area code starting 2-9 (parentheses optional), then
// 3 and 4 digits with optional separators. Digits right before or after belong
// to a longer number, which is not a phone number.
const PHONE_NUMBER = /(?<!\d)(?:\+?1[ .-]?)?\(?[2-9]\d{2}\)?[ .-]?\d{3}[ .-]?\d{4}(?!\d)/g;

export type TextPart = { text: string; tel?: undefined } | { text: string; tel: string };

/** The text cut into plain runs and phone numbers, each number with its "tel:" address. */
export function splitPhoneNumbers(text: string): TextPart[] {
  const parts: TextPart[] = [];
  let last = 0;
  for (const match of text.matchAll(PHONE_NUMBER)) {
    const at = match.index ?? 0;
    if (at > last) parts.push({ text: text.slice(last, at) });
    parts.push({ text: match[0], tel: telUrl(match[0]) });
    last = at + match[0].length;
  }
  if (last < text.length) parts.push({ text: text.slice(last) });
  return parts;
}
