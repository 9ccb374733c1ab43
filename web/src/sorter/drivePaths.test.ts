import { describe, expect, it } from 'vitest';
import { atSourceTop, autoBrowseStep, driveOf, liesOnDrive, offeredDrives, folderAbove, type AutoBrowseInput } from './drivePaths';

describe('liesOnDrive', () => {
  it.each<[string, string, boolean]>([
    ['/media/u/CARD', '/media/u/CARD', true],
    ['/media/u/CARD/DCIM', '/media/u/CARD', true],
    ['/media/u/CARD\\DCIM', '/media/u/CARD', true],
    ['/media/u/CARD2', '/media/u/CARD', false],
    ['/media/u/CARD2/DCIM', '/media/u/CARD', false],
    ['/media/u', '/media/u/CARD', false],
    ['D:\\DCIM', 'D:\\', true],
    ['/Volumes/CARD/DCIM', '/Volumes/CARD/', true],
    ['/anything', '', false],
  ])('%s on %s: %s', (path, drive, expected) => {
    expect(liesOnDrive(path, drive)).toBe(expected);
  });

  it('finds the drive of a path among several', () => {
    const drives = ['/media/u/CARD', '/media/u/CARD2'];
    expect(driveOf('/media/u/CARD2/DCIM', drives)).toBe('/media/u/CARD2');
    expect(driveOf('/home/u', drives)).toBeNull();
    expect(driveOf('', drives)).toBeNull();
  });
});

describe('offeredDrives', () => {
  it('never offers a system root nor a drive ejected moments ago', () => {
    expect(offeredDrives(['/', 'c:\\', 'C:\\', '/media/u/A', '/media/u/B', 'D:\\'], new Set(['/media/u/B']))).toEqual([
      '/media/u/A',
      'D:\\',
    ]);
  });
});

describe('the "Up" button', () => {
  const drives = ['/Volumes/CARD', 'D:\\'];
  it.each<[string, string]>([
    ['/Volumes/CARD/DCIM/100MSDCF', '/Volumes/CARD/DCIM'],
    ['D:\\DCIM', 'D:\\'],
    ['D:\\DCIM\\100', 'D:\\DCIM'],
    ['/home', '/'],
    ['relative/folder', 'relative'],
  ])('goes up from %s to %s', (path, parent) => {
    expect(atSourceTop(path, drives)).toBe(false);
    expect(folderAbove(path)).toBe(parent);
  });

  it.each(['/Volumes/CARD', '/Volumes/CARD/', 'D:\\', 'E:', 'e:/', '/'])('stays at %s', (path) => {
    expect(atSourceTop(path, drives)).toBe(true);
  });
});

describe('autoBrowseStep', () => {
  const base: AutoBrowseInput = {
    open: true,
    firstOpen: false,
    drives: ['/media/u/CARD'],
    previousDrives: ['/media/u/CARD'],
    sourcePath: '',
    rememberedPath: '',
  };
  it.each<[string, Partial<AutoBrowseInput>, ReturnType<typeof autoBrowseStep>]>([
    ['nothing while closed', { open: false, firstOpen: true }, { action: { kind: 'none' }, firstOpen: true }],
    ['first open waits for drives', { firstOpen: true, drives: [] }, { action: { kind: 'none' }, firstOpen: true }],
    [
      'first open browses the remembered folder on a listed drive',
      { firstOpen: true, rememberedPath: '/media/u/CARD/DCIM' },
      { action: { kind: 'browse', path: '/media/u/CARD/DCIM', delayMs: 500 }, firstOpen: false },
    ],
    [
      'first open clears a source on no drive',
      { firstOpen: true, sourcePath: '/media/u/OLD/DCIM', rememberedPath: '/media/u/OLD/DCIM' },
      { action: { kind: 'clear' }, firstOpen: false },
    ],
    [
      'a new drive opens the remembered folder on it',
      { drives: ['/media/u/CARD', '/media/u/NEW'], rememberedPath: '/media/u/NEW/DCIM' },
      { action: { kind: 'browse', path: '/media/u/NEW/DCIM', delayMs: 1000 }, firstOpen: false },
    ],
    [
      'a new drive opens its root when the remembered folder lies on a drive of a similar name',
      { drives: ['/media/u/CARD', '/media/u/NEW'], rememberedPath: '/media/u/NEW2/DCIM' },
      { action: { kind: 'browse', path: '/media/u/NEW', delayMs: 1000 }, firstOpen: false },
    ],
    ['a source whose drive left is cleared', { sourcePath: '/media/u/GONE/x' }, { action: { kind: 'clear' }, firstOpen: false }],
    ['a source on a listed drive stays', { sourcePath: '/media/u/CARD/x' }, { action: { kind: 'none' }, firstOpen: false }],
    ['an empty drive list clears nothing', { drives: [], sourcePath: '/media/u/GONE/x' }, { action: { kind: 'none' }, firstOpen: false }],
  ])('%s', (_name, change, expected) => {
    expect(autoBrowseStep({ ...base, ...change })).toEqual(expected);
  });
});
