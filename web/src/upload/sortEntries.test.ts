import { describe, expect, it } from 'vitest';
import { parseSort, sortEntries } from './sortEntries';

const entries = [
  { name: 'file9.jpg', is_dir: false, size: 1, modified: 300 },
  { name: 'File10.jpg', is_dir: false, size: 1, modified: 100 },
  { name: 'b-folder', is_dir: true, size: 0, modified: 50 },
  { name: 'a.jpg', is_dir: false, size: 1, modified: 300 },
  { name: 'Z-folder', is_dir: true, size: 0, modified: 10 },
  { name: 'éclair.jpg', is_dir: false, size: 1 },
];

describe('sortEntries', () => {
  it.each([
    [{ key: 'name', dir: 'desc' }, ['Z-folder', 'b-folder', 'File10.jpg', 'file9.jpg', 'éclair.jpg', 'a.jpg']],
    [{ key: 'name', dir: 'asc' }, ['b-folder', 'Z-folder', 'a.jpg', 'éclair.jpg', 'file9.jpg', 'File10.jpg']],
    // Ties by date go by name; a missing date counts as 0.
    [{ key: 'date', dir: 'asc' }, ['Z-folder', 'b-folder', 'éclair.jpg', 'File10.jpg', 'a.jpg', 'file9.jpg']],
    [{ key: 'date', dir: 'desc' }, ['b-folder', 'Z-folder', 'file9.jpg', 'a.jpg', 'File10.jpg', 'éclair.jpg']],
  ] as const)('%o', (sort, names) => {
    expect(sortEntries(entries, sort).map((e) => e.name)).toEqual(names);
  });

  it('keeps only a stored sort of known keys', () => {
    expect(parseSort({ key: 'date', dir: 'asc' })).toEqual({ key: 'date', dir: 'asc' });
    expect(parseSort({ key: 'size', dir: 'asc' })).toBeNull();
    expect(parseSort('name')).toBeNull();
    expect(parseSort(null)).toBeNull();
  });
});
