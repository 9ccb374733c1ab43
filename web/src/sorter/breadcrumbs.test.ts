import { describe, expect, it } from 'vitest';
import { breadcrumbs, truncatePath } from './breadcrumbs';

describe('breadcrumbs', () => {
  it.each([
    { case: 'no source', root: null, current: '/a', crumbs: [] },
    { case: 'at the root', root: '/media/card', current: '/media/card', crumbs: [['card', '/media/card']] },
    {
      case: 'two levels down',
      root: '/media/card',
      current: '/media/card/DCIM/100 MSDCF',
      crumbs: [
        ['card', '/media/card'],
        ['DCIM', '/media/card/DCIM'],
        ['100 MSDCF', '/media/card/DCIM/100 MSDCF'],
      ],
    },
    {
      case: 'back-slashes keep their separator',
      root: 'D:\\Shoots',
      current: 'D:\\Shoots\\Day 1',
      crumbs: [
        ['Shoots', 'D:\\Shoots'],
        ['Day 1', 'D:\\Shoots\\Day 1'],
      ],
    },
    {
      case: 'a bare drive root is named Library',
      root: 'E:\\',
      current: 'E:\\DCIM',
      crumbs: [
        ['Library', 'E:\\'],
        ['DCIM', 'E:\\DCIM'],
      ],
    },
    { case: 'a folder outside the root shows the root alone', root: '/media/card', current: '/media/cardigan', crumbs: [['card', '/media/card']] },
  ])('$case', ({ root, current, crumbs }) => {
    expect(breadcrumbs(root, current).map((c) => [c.name, c.path])).toEqual(crumbs);
  });
});

describe('truncatePath', () => {
  it.each([
    { path: '', shown: 'Required...' },
    { path: null, shown: 'Required...' },
    { path: '/a/b', shown: '/a/b' },
    { path: '/'.padEnd(28, 'x'), shown: '/'.padEnd(28, 'x') },
    { path: '/home/photographer/Shoots/Incoming', shown: '...photographer/Shoots/Incoming' },
  ])('$path → $shown', ({ path, shown }) => {
    expect(truncatePath(path, 'Required...')).toBe(shown);
  });
});
