// What the price sheet lists for a chosen chip and search text.

import { PRICE_LIST, type PriceItem } from './priceList';

export interface PriceGroup {
  subCategory: string;
  items: PriceItem[];
}

function inCategory(item: PriceItem, category: string): boolean {
  if (category === 'All') return true;
  if (category === 'Common') return item.isCommon === true;
  return item.category === category;
}

// The single price of an untiered row is not searched; tier prices are.
function matchesSearch(item: PriceItem, q: string): boolean {
  if (q === '') return true;
  const has = (text: string | undefined) => text !== undefined && text.toLowerCase().includes(q);
  return (
    has(item.name) ||
    has(item.subCategory) ||
    has(item.details) ||
    (item.tiers ?? []).some((tier) => has(tier.label) || has(tier.price))
  );
}

/** The rows that pass the chip and the search text (lower-cased, not trimmed), in list order. */
export function filterPriceList(category: string, search: string, list: readonly PriceItem[] = PRICE_LIST): PriceItem[] {
  const q = search.toLowerCase();
  return list.filter((item) => inCategory(item, category) && matchesSearch(item, q));
}

/** Rows grouped by service family; groups in the order of their first row, rows in list order. */
export function groupBySubCategory(items: readonly PriceItem[]): PriceGroup[] {
  const groups = new Map<string, PriceItem[]>();
  for (const item of items) {
    const rows = groups.get(item.subCategory);
    if (rows) rows.push(item);
    else groups.set(item.subCategory, [item]);
  }
  return [...groups].map(([subCategory, rows]) => ({ subCategory, items: rows }));
}

/** What the sheet shows: the passing rows in their groups (empty: "No matching services found."). */
export function priceSheetGroups(category: string, search: string, list: readonly PriceItem[] = PRICE_LIST): PriceGroup[] {
  return groupBySubCategory(filterPriceList(category, search, list));
}
