import { describe, expect, it } from 'vitest';
import { allSelected, EMPTY_SELECTION, toggleImportSelection, toggleSelectAll, type ImportSelection } from './importSelection';

const rows = ['r0', 'r1', 'r2', 'r3', 'r4', 'r5'];
const click = (selection: ImportSelection, index: number, shift = false) =>
  toggleImportSelection(selection, rows, index, rows[index], shift);

describe('ticking rows', () => {
  it('shift ranges tick from the anchor and untick again from an already ticked row', () => {
    const two = click(EMPTY_SELECTION, 2);
    const range = click(two, 5, true);
    expect(range.paths).toEqual(['r2', 'r3', 'r4', 'r5']);
    expect(click(range, 3, true).paths).toEqual(['r2']);
  });

  it('keeps tick order, which is the copy order', () => {
    expect(click(click(EMPTY_SELECTION, 1), 0).paths).toEqual(['r1', 'r0']);
  });

  it('a shift click without an anchor ticks the row alone; a plain click moves the anchor', () => {
    expect(click(EMPTY_SELECTION, 4, true)).toEqual({ paths: ['r4'], anchor: 4 });
    const moved = click(click(EMPTY_SELECTION, 0), 1);
    expect(click(moved, 3, true).paths).toEqual(['r0', 'r1', 'r2', 'r3']);
  });

  it('select all takes listing order and unticks everything once all are ticked', () => {
    const picked = click(EMPTY_SELECTION, 3);
    const all = toggleSelectAll(picked, rows);
    expect(all.paths).toEqual(rows);
    expect(allSelected(all, rows)).toBe(true);
    expect(toggleSelectAll(all, rows).paths).toEqual([]);
    expect(allSelected(EMPTY_SELECTION, [])).toBe(false);
  });
});
