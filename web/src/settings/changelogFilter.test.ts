import { describe, expect, it } from 'vitest';
import { expandedFor, filterChangelogs, highlightPieces } from './changelogFilter';

const logs = [
  { version: '4.2.0', content: 'Faster uploads (FTPS) and 1.2x previews' },
  { version: '4.1.2', content: 'Calendar fixes' },
  { version: '1.2.0', content: 'First release' },
];

describe('release-notes search', () => {
  it.each([
    ['1.2', ['4.2.0', '4.1.2', '1.2.0']],
    ['CALENDAR', ['4.1.2']],
    ['(ftps)', ['4.2.0']],
    ['c++', []],
    ['', ['4.2.0', '4.1.2', '1.2.0']],
  ])('"%s" lists %j', (search, versions) => {
    expect(filterChangelogs(logs, search).map((l) => l.version)).toEqual(versions);
  });

  it.each([
    ['', ['4.2.0']],
    ['  ', ['4.2.0']],
    ['1.2', ['4.2.0', '4.1.2', '1.2.0']],
    ['fixes', ['4.1.2']],
  ])('"%s" expands %j', (search, versions) => {
    expect([...expandedFor(logs, search)]).toEqual(versions);
  });

  it('expands nothing for an empty list', () => {
    expect(expandedFor([], '').size).toBe(0);
  });

  it.each([
    ['Faster uploads (FTPS) and 1.2x', '(ftps)', ['Faster uploads ', '*(FTPS)', ' and 1.2x']],
    ['1.2x and 1.2', '1.2', ['*1.2', 'x and ', '*1.2']],
    ['1x2', '1.2', ['1x2']],
    ['a+b a+b', 'A+B', ['*a+b', ' ', '*a+b']],
    ['plain', ' ', ['plain']],
  ])('marks "%s" for "%s" literally', (text, search, expected) => {
    expect(highlightPieces(text, search).map((p) => (p.match ? `*${p.text}` : p.text))).toEqual(expected);
  });
});
