import { describe, expect, it } from 'vitest';
import { isWithin, movedPath, nameAfterRename, parentOf, renamedPaths } from './renamePaths';
import { stack } from './testing/stacks';

describe('names after a rename', () => {
  it.each([
    { case: 'a bracket: first new name in name order, old extensions', exposures: ['/s/A.JPG', '/s/B.JPG'], names: ['zeta', 'alpha'], type: 'Bracket', name: 'alpha.JPG' },
    { case: 'a bracket: a new extension wins', exposures: ['/s/a.jpg'], names: ['room.jpeg'], type: 'Bracket', name: 'room.jpeg' },
    { case: 'a bracket: a dot is written without any extension', exposures: ['/s/noext'], names: ['room'], type: 'Bracket', name: 'room.' },
    { case: 'a video keeps its extension', exposures: ['/s/clip.MOV'], names: ['Walk through'], type: 'Video', name: 'Walk through.MOV' },
    { case: 'a folder without extension stays bare', exposures: ['/s/Drone'], names: ['Aerial'], type: 'Folder', name: 'Aerial' },
    { case: 'folder parts of a new name are ignored', exposures: ['/s/clip.mp4'], names: ['../x/intro'], type: 'Video', name: 'intro.mp4' },
  ] as const)('$case', ({ exposures, names, type, name }) => {
    expect(nameAfterRename(stack([...exposures], { asset_type: type }), [...names])).toBe(name);
  });

  it('gives each exposure its new path in the same folder', () => {
    const paths = renamedPaths(stack(['/s/a.jpg', '/s/b.jpg']), ['x', 'y.png']);
    expect([...paths]).toEqual([
      ['/s/a.jpg', '/s/x.jpg'],
      ['/s/b.jpg', '/s/y.png'],
    ]);
  });
});

describe('paths inside a folder', () => {
  it.each([
    { path: '/s/Drone', folder: '/s/Drone', within: true },
    { path: '/s/Drone/a.jpg', folder: '/s/Drone', within: true },
    { path: '/s/Drone 2/a.jpg', folder: '/s/Drone', within: false },
    { path: 'D:\\s\\Drone\\a.jpg', folder: 'D:\\s\\Drone', within: true },
  ])('$path within $folder: $within', ({ path, folder, within }) => {
    expect(isWithin(path, folder)).toBe(within);
  });

  it('moves a prefix and leaves other paths', () => {
    expect(movedPath('/s/Drone/a.jpg', '/s/Drone', '/s/Aerial')).toBe('/s/Aerial/a.jpg');
    expect(movedPath('/s/Droneless.jpg', '/s/Drone', '/s/Aerial')).toBe('/s/Droneless.jpg');
  });

  it.each([
    { path: '/s/a.jpg', parent: '/s' },
    { path: '/a.jpg', parent: '/' },
    { path: 'a.jpg', parent: '' },
  ])('the parent of $path is $parent', ({ path, parent }) => {
    expect(parentOf(path)).toBe(parent);
  });
});
