import { describe, expect, it } from 'vitest';
import { PRICE_CATEGORIES, PRICE_LIST, PRICE_SCALES } from './priceList';

describe('PRICE_LIST', () => {
  it('holds 82 rows with unique names, 21 of them common', () => {
    expect(PRICE_LIST).toHaveLength(82);
    expect(new Set(PRICE_LIST.map((row) => row.name)).size).toBe(82);
    expect(PRICE_LIST.filter((row) => row.isCommon).length).toBe(21);
  });

  it('gives every row a chip category and either one price or tiers of one scale', () => {
    const chips: readonly string[] = PRICE_CATEGORIES.slice(2);
    for (const row of PRICE_LIST) {
      expect(chips, row.name).toContain(row.category);
      expect(row.price === undefined, row.name).toBe(row.tiers !== undefined);
      if (row.tiers) {
        const labels = row.tiers.map((tier) => tier.label);
        expect(PRICE_SCALES, row.name).toContainEqual(labels);
      }
      for (const price of [row.price, ...(row.tiers ?? []).map((tier) => tier.price)]) {
        if (price !== undefined) expect(price, row.name).toMatch(/^(\$\d+(\.\d+)?(\/sf)?|Free)$/);
      }
    }
  });

  it('keeps each service family together, in the listed order', () => {
    const families = PRICE_LIST.map((row) => row.subCategory).filter((name, i, all) => name !== all[i - 1]);
    expect(families).toEqual([
      'MLS Photos',
      'Port Photos',
      'Airbnb/Lease',
      'Aerial',
      'Video',
      'Misc Photos',
      'Floor Plan',
      'Matterport',
      'Zillow 360',
      'Panorama',
      'Edits & Enhancements',
      'Marketing & Media',
      'Scheduling & Fees',
      'Time & Processing',
    ]);
  });

  it.each([
    ['25 Images', '$139', '10k+', '$399'],
    ['MLS Std', '$149', '6k+', '$0.06/sf'],
    ['Zillow 360 Tour', '$160', '10k-12,999', '$450'],
    ['Apartment / Multi-Family (AMF)', '$249', '45-50 img', '$799'],
    ['Full HD', '$319', 'AMF', '$499'],
  ])('prices %s from %s to its %s tier at %s', (name, first, lastLabel, lastPrice) => {
    const tiers = PRICE_LIST.find((row) => row.name === name)?.tiers ?? [];
    expect(tiers[0]?.price).toBe(first);
    expect(tiers.at(-1)).toEqual({ label: lastLabel, price: lastPrice });
  });
});
