import { describe, expect, it } from 'vitest';
import {
  appleMapsUrl,
  clientDashboardUrl,
  companySearchUrl,
  ebusinessCardUrl,
  googleMapsUrl,
  locationSlug,
  splitPhoneNumbers,
  telUrl,
} from './links';

describe('locationSlug', () => {
  it.each([
    ["12 O'Neil Ct., Austin TX", '12-oneil-ct-austin-tx'],
    ['12 O\u2019Neil Ct., Austin TX', '12-oneil-ct-austin-tx'],
    ['  --123 N. Main St. #4B, Springfield, TX 78701--  ', '123-n-main-st-4b-springfield-tx-78701'],
    ['Café Road 5', 'caf-road-5'],
    ['!!!', ''],
  ])('%s -> %s', (location, slug) => {
    expect(locationSlug(location)).toBe(slug);
  });
});

describe('firm page addresses', () => {
  it('puts the slug under /dashboard/guest/ of the configured address', () => {
    expect(clientDashboardUrl("12 O'Neil Ct., Austin TX", 'https://dash.example.net/')).toBe(
      'https://dash.example.net/dashboard/guest/12-oneil-ct-austin-tx',
    );
    expect(clientDashboardUrl('', 'https://dash.example.net')).toBe('');
    expect(clientDashboardUrl('1 Main St', '')).toBe('');
  });

  it('encodes the company for the gallery search with "+" for spaces', () => {
    expect(companySearchUrl('Smith & Co Realty', 'https://office.example.net')).toBe(
      'https://office.example.net/gallery/index?GallerySearch%5Bid%5D=&GallerySearch%5Bclient%5D=' +
        '&GallerySearch%5BgalleryAuthor%5D=&GallerySearch%5Bgroup%5D=Smith+%26+Co+Realty' +
        '&GallerySearch%5Baddress%5D=&GallerySearch%5BdateCreated%5D=&page=1',
    );
    expect(companySearchUrl('Smith', '')).toBe('');
  });

  it('opens the e-business card with the trimmed full name as its fragment', () => {
    expect(ebusinessCardUrl('https://card.example.net/', { first: 'Ana María', last: "O'Hara" })).toBe(
      "https://card.example.net/#Ana%20Mar%C3%ADa%20O'Hara",
    );
    expect(ebusinessCardUrl('https://card.example.net/', { first: '', last: '' })).toBe('https://card.example.net/#');
    expect(ebusinessCardUrl('https://card.example.net/', { first: 'Jo', last: '' })).toBe('https://card.example.net/#Jo');
  });
});

describe('maps addresses', () => {
  // Kept: letters, digits and - _ . ! ~ * ' ( ); every other UTF-8 byte as %XX.
  const location = "12 O'Neil Ct. #4, Zürich (rear) & co";
  const encoded = "12%20O'Neil%20Ct.%20%234%2C%20Z%C3%BCrich%20(rear)%20%26%20co";

  it('encodes the location as a URI component', () => {
    expect(googleMapsUrl(location)).toBe(`https://www.google.com/maps/search/?api=1&query=${encoded}`);
    expect(appleMapsUrl(location)).toBe(`https://maps.apple.com/?q=${encoded}`);
  });
});

describe('phone numbers', () => {
  it.each([
    ['Call (512) 555-0142 first.', ['(512) 555-0142'], ['tel:5125550142']],
    ['Owner +1 512.555.0142 or 1-800-555-0199', ['+1 512.555.0142', '1-800-555-0199'], ['tel:15125550142', 'tel:18005550199']],
    ['5125550142', ['5125550142'], ['tel:5125550142']],
    ['area code 112-555-0142 starts with 1', [], []],
    ['order 123456789012 is not a number to call', [], []],
    ['code 4411, no number here', [], []],
  ])('%s', (text, numbers, tels) => {
    const parts = splitPhoneNumbers(text);
    expect(parts.map((p) => p.text).join('')).toBe(text);
    expect(parts.filter((p) => p.tel).map((p) => p.text)).toEqual(numbers);
    expect(parts.filter((p) => p.tel).map((p) => p.tel)).toEqual(tels);
  });

  it('calls the digits only', () => {
    expect(telUrl('+1 (512) 555-0142')).toBe('tel:15125550142');
  });
});
