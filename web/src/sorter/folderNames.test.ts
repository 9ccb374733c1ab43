import { describe, expect, it } from 'vitest';
import { chooseListed, dateFolderNames, shootFolderNames, todayKey } from './folderNames';

const dirs = (...names: string[]) => names.map((name) => ({ name, isDirectory: true }));

describe('date folders', () => {
  it('lists M-D-YY folders newest first and nothing else', () => {
    const entries = [...dirs('12-1-24', '3-7-25', '2025-03-07', '3-7-2025', 'notes', '03-07-25x', '1-15-25'), { name: '4-1-25', isDirectory: false }];
    expect(dateFolderNames(entries)).toEqual(['3-7-25', '1-15-25', '12-1-24']);
  });

  it('orders by the day, not by the text', () => {
    expect(dateFolderNames(dirs('9-30-25', '10-1-25', '10-12-25', '10-2-25'))).toEqual(['10-12-25', '10-2-25', '10-1-25', '9-30-25']);
  });
});

describe('shoot folders', () => {
  it('lists numbered folders by their number', () => {
    expect(shootFolderNames([...dirs('10_x', '2_y', 'notes', '1_z', '_a', 'a_1'), { name: '3_file', isDirectory: false }])).toEqual(['1_z', '2_y', '10_x']);
  });
});

describe('chooseListed', () => {
  it.each([
    { case: 'the stored choice when listed', stored: '2_y', force: false, chosen: '2_y' },
    { case: 'the first when the stored one is gone', stored: '5_q', force: false, chosen: '1_z' },
    { case: 'the first when forced', stored: '2_y', force: true, chosen: '1_z' },
    { case: 'the first without a stored one', stored: null, force: false, chosen: '1_z' },
  ])('$case', ({ stored, force, chosen }) => {
    expect(chooseListed(['1_z', '2_y'], stored, force)).toBe(chosen);
  });

  it('is empty for an empty list', () => {
    expect(chooseListed([], 'x', false)).toBe('');
  });
});

it('todayKey pads month and day', () => {
  expect(todayKey(new Date(2025, 2, 7))).toBe('2025-03-07');
});
