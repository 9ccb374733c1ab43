import { describe, expect, it } from 'vitest';
import { filterPriceList, groupBySubCategory, priceSheetGroups } from './priceFilter';
import { PRICE_LIST, type PriceItem } from './priceList';

const names = (rows: PriceItem[]) => rows.map((row) => row.name);

describe('filterPriceList', () => {
  it('finds the nine rows with a 10k tier', () => {
    expect(names(filterPriceList('All', '10k'))).toEqual([
      '25 Images',
      '36 Images',
      '40 Images',
      '50 Images',
      'MLS 2D',
      'MLS 3D/floor',
      'PORT 2D',
      'PORT 3D/floor',
      'Zillow 360 Tour',
    ]);
  });

  it('searches tier prices and details for "$79" but not single prices', () => {
    expect(names(filterPriceList('All', '$79'))).toEqual(['Apartment / Multi-Family (AMF)', 'Aerial Mini 2i', 'PORT Premium']);
  });

  it.each(['ADDTL', 'addtl', 'AddTl'])('ignores letter case: %s lists the 30 rows whose details hold it', (q) => {
    const rows = filterPriceList('All', q);
    expect(rows).toHaveLength(30);
    expect(rows.every((row) => row.details?.toLowerCase().includes('addtl'))).toBe(true);
  });

  // [chip, search, names expected in order]
  it.each<[string, string, string[]]>([
    ['Photography', '$79', ['Apartment / Multi-Family (AMF)']],
    ['Aerial & Video', 'sec', ['Aerial Curb Appeal Video 30 sec', 'HD Highlight']],
    ['Add-ons', 'twilight', ['Digital Twilight', 'Twilight Time Slot']],
    ['Common', 'sky', ['Rain Blue Sky replacement', 'Blue Sky replacement']],
    ['Virtual/3D', 'matterport', ['MLS Std', 'MLS Prm', 'PORT Std', 'PORT Prm', 'Matterport Reel (Std)', 'Matterport Reel (Prm)', 'Matterport Reshoot (MLS)', 'Matterport Reshoot (PORT)']],
    ['All', 'free', []],
    ['All', 'Sqft', ['25 Images', '36 Images', '40 Images', '50 Images', 'MLS 2D', 'MLS 3D/floor', 'PORT 2D', 'PORT 3D/floor', 'MLS Std', 'MLS Prm', 'PORT Std', 'PORT Prm', 'Zillow 360 Tour']],
    ['All', ' 2d', ['MLS 2D', 'PORT 2D', 'Interactive 2D or 3D']],
    ['All', '2d ', ['Interactive 2D or 3D']],
    ['Add-ons', '10k', []],
  ])('with %s and %j lists the expected rows', (chip, search, expected) => {
    expect(names(filterPriceList(chip, search))).toEqual(expected);
  });

  it.each([
    ['All', 82],
    ['Common', 21],
    ['Photography', 13],
    ['Aerial & Video', 17],
    ['Virtual/3D', 22],
    ['Add-ons', 30],
  ])('with %s and no search passes %i rows', (chip, count) => {
    expect(filterPriceList(chip, '')).toHaveLength(count);
  });
});

describe('priceSheetGroups', () => {
  it('shows the common rows in nine groups', () => {
    const groups = priceSheetGroups('Common', '');
    expect(groups.map((g) => g.subCategory)).toEqual([
      'MLS Photos',
      'Airbnb/Lease',
      'Aerial',
      'Video',
      'Misc Photos',
      'Floor Plan',
      'Edits & Enhancements',
      'Marketing & Media',
      'Scheduling & Fees',
    ]);
    expect(groups.flatMap((g) => g.items)).toHaveLength(21);
  });

  it('orders groups by their first passing row and keeps list order inside them', () => {
    // "Misc Photos" stands after "Video" in the list though both "Reshoot" rows come later in it.
    const groups = priceSheetGroups('All', 'reshoot');
    expect(groups.map((g) => [g.subCategory, names(g.items)])).toEqual([
      ['Video', ['HD Video Reshoot']],
      ['Misc Photos', ['Reshoot']],
      ['Matterport', ['Matterport Reshoot (MLS)', 'Matterport Reshoot (PORT)']],
    ]);
  });

  it('groups rows of one family that are not adjacent together', () => {
    const [a, b, c] = PRICE_LIST as [PriceItem, PriceItem, PriceItem];
    const mixed = [a, { ...b, subCategory: 'Other' }, { ...c, subCategory: a.subCategory }];
    expect(groupBySubCategory(mixed).map((g) => [g.subCategory, names(g.items)])).toEqual([
      [a.subCategory, [a.name, c.name]],
      ['Other', [b.name]],
    ]);
  });

  it('is empty when nothing in the chip matches', () => {
    expect(priceSheetGroups('Virtual/3D', 'drone')).toEqual([]);
  });
});
