import { describe, expect, it } from 'vitest';
import {
  breadcrumbs,
  joinPath,
  matchesFilter,
  normalizePath,
  parentOf,
  startingPoint,
  visibleEntries,
} from './chooserModel';

describe('paths', () => {
  it.each([
    ['/home/u/', '/home/u'],
    ['/home//u/./Shoots/../Docs', '/home/u/Docs'],
    ['/..', '/'],
    ['', '/'],
  ])('normalizes %s', (path, normal) => expect(normalizePath(path)).toBe(normal));

  it('joins, climbs and crumbs', () => {
    expect(joinPath('/home/u', 'a.jpg')).toBe('/home/u/a.jpg');
    expect(joinPath('/home/u', '/etc/x')).toBe('/etc/x');
    expect(joinPath('/', 'tmp')).toBe('/tmp');
    expect(parentOf('/home/u')).toBe('/home');
    expect(parentOf('/home')).toBe('/');
    expect(parentOf('/')).toBe('/');
    expect(breadcrumbs('/home/u')).toEqual([
      { label: '/', path: '/' },
      { label: 'home', path: '/home' },
      { label: 'u', path: '/home/u' },
    ]);
  });
});

describe('listing', () => {
  const entries = [
    { name: 'b.JPG', isDirectory: false },
    { name: 'Shoot 10', isDirectory: true },
    { name: '.cache', isDirectory: true },
    { name: 'a.cr3', isDirectory: false },
    { name: 'Shoot 9', isDirectory: true },
    { name: '.hidden.jpg', isDirectory: false },
  ];
  const names = (options: Parameters<typeof visibleEntries>[1]) => visibleEntries(entries, options).map((e) => e.name);

  it('puts folders first, sorts by name with numbers in order, hides dot entries unless asked', () => {
    expect(names({ showHidden: false, filter: null, foldersOnly: false })).toEqual(['Shoot 9', 'Shoot 10', 'a.cr3', 'b.JPG']);
    expect(names({ showHidden: true, filter: null, foldersOnly: false })).toEqual([
      '.cache',
      'Shoot 9',
      'Shoot 10',
      '.hidden.jpg',
      'a.cr3',
      'b.JPG',
    ]);
  });

  it('filters files by extension without regard to case and keeps every folder', () => {
    const jpeg = { name: 'Images', extensions: ['jpg', 'jpeg'] };
    expect(names({ showHidden: false, filter: jpeg, foldersOnly: false })).toEqual(['Shoot 9', 'Shoot 10', 'b.JPG']);
    expect(names({ showHidden: false, filter: null, foldersOnly: true })).toEqual(['Shoot 9', 'Shoot 10']);
    expect(matchesFilter('x.txt', { name: 'All', extensions: ['*'] })).toBe(true);
    expect(matchesFilter('jpg', jpeg)).toBe(false);
  });
});

describe('defaults of a chooser', () => {
  it.each([
    [null, false, { folder: '/home/u', name: '' }],
    ['/srv/shoots', true, { folder: '/srv/shoots', name: '' }],
    ['/srv/shoots/list.csv', false, { folder: '/srv/shoots', name: 'list.csv' }],
    ['list.csv', false, { folder: '/home/u', name: 'list.csv' }],
  ] as const)('%s opens at the right place', (path, isFolder, expected) =>
    expect(startingPoint(path, isFolder, '/home/u')).toEqual(expected),
  );

});
