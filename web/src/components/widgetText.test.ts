import { describe, expect, it } from 'vitest';
import { deleteHeading } from './DeleteConfirmDialog';
import { paneSummary, sizeInKb } from './filePaneText';
import { itemNameProblem, todayFolderName } from './itemName';
import { mediaKind } from './mediaKind';

describe('mediaKind', () => {
  it.each([
    ['IMG_1.CR3', 'image'],
    ['clip.MOV', 'video'],
    ['notes.txt', null],
    ['jpg', 'image'],
    ['archive.tar.webm', 'video'],
    ['noextension', null],
    ['trailing.', null],
  ])('%s is %s', (name, kind) => {
    expect(mediaKind(name)).toBe(kind);
  });
});

describe('pane texts', () => {
  const file = { name: 'a', is_dir: false, size: 0 };
  const folder = { name: 'f', is_dir: true, size: 0 };
  it.each([
    [[file, folder, folder], '1 file and 2 directories'],
    [[folder], '0 files and 1 directory'],
    [[file, file], '2 files and 0 directories'],
  ])('%o reads %s', (entries, text) => {
    expect(paneSummary(entries)).toBe(text);
  });

  it.each([
    [1536, '1.5 KB'],
    [0, '0.0 KB'],
    [1024 ** 3, '1048576.0 KB'],
  ])('%i bytes show as %s', (bytes, text) => {
    expect(sizeInKb(bytes)).toBe(text);
  });

  it.each([
    [1, 'Delete 1 item?'],
    [3, 'Delete 3 items?'],
  ])('delete heading for %i', (count, text) => {
    expect(deleteHeading(count)).toBe(text);
  });
});

describe('typed names', () => {
  it.each(['a/b', 'a\\b', '/', '.', '..', '../up'])('refuses %s', (name) => {
    expect(itemNameProblem(name)).not.toBeNull();
  });

  it.each(['3-7-25', '.hidden', 'a..b', 'Kitchen 2'])('takes %s', (name) => {
    expect(itemNameProblem(name)).toBeNull();
  });

  it('writes today as M-D-YY', () => {
    expect(todayFolderName(new Date(2025, 2, 7))).toBe('3-7-25');
    expect(todayFolderName(new Date(2030, 11, 31))).toBe('12-31-30');
  });
});
