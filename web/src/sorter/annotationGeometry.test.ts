import { describe, expect, it } from 'vitest';
import {
  annotatedPath,
  catmullRomSegments,
  displayScale,
  fitContain,
  folderOf,
  hitLineHandle,
  pointerToImage,
} from './annotationGeometry';

describe('fitContain', () => {
  it.each([
    [[800, 600, 1200, 900], { x: 0, y: 0, w: 800, h: 600 }],
    [[1000, 600, 1200, 900], { x: 100, y: 0, w: 800, h: 600 }],
    [[800, 800, 1200, 600], { x: 0, y: 200, w: 800, h: 400 }],
    [[400, 300, 100, 50], { x: 0, y: 50, w: 400, h: 200 }],
  ])('container and image %j fit as %j', ([cw, ch, iw, ih], rect) => {
    expect(fitContain(cw, ch, iw, ih)).toEqual(rect);
  });
});

describe('pointerToImage', () => {
  // A 1200×900 image in a canvas of 1000×600 pixels shown at 500×300 CSS pixels:
  // the image fills 800×600 canvas pixels from x = 100.
  const view = { pixelW: 1000, pixelH: 600, shownW: 500, shownH: 300, imageW: 1200, imageH: 900 };
  it.each([
    [[50, 0], { x: 0, y: 0 }],
    [[450, 300], { x: 1200, y: 900 }],
    [[250, 150], { x: 600, y: 450 }],
    [[0, 0], { x: -150, y: 0 }],
  ])('offset %j maps to %j', ([ox, oy], point) => {
    expect(pointerToImage(ox, oy, view)).toEqual(point);
  });

  it('uses canvas pixels while the image size is unknown', () => {
    expect(pointerToImage(10, 20, { ...view, imageW: 0, imageH: 0 })).toEqual({ x: 20, y: 40 });
    expect(displayScale({ ...view, imageW: 0, imageH: 0 })).toBe(1);
    expect(displayScale(view)).toBeCloseTo(800 / 1200);
  });
});

describe('hitLineHandle', () => {
  const short = { id: 'l1', p1: { x: 100, y: 100 }, p2: { x: 110, y: 100 } };
  it.each([
    // Within reach of p2, p1 and the midpoint: p2 first.
    ['the p2 end before p1 and the midpoint', [short], { x: 106, y: 100 }, { id: 'l1', handle: 'p2' }],
    ['p1 before the midpoint', [short], { x: 93, y: 100 }, { id: 'l1', handle: 'p1' }],
    [
      'the midpoint of a long line',
      [{ id: 'l1', p1: { x: 0, y: 0 }, p2: { x: 200, y: 0 } }],
      { x: 100, y: 5 },
      { id: 'l1', handle: 'mid' },
    ],
    [
      'the later of two crossing lines',
      [
        { id: 'l1', p1: { x: 0, y: 0 }, p2: { x: 100, y: 100 } },
        { id: 'l2', p1: { x: 0, y: 100 }, p2: { x: 100, y: 0 } },
      ],
      { x: 50, y: 50 },
      { id: 'l2', handle: 'mid' },
    ],
    ['nothing beyond the threshold', [short], { x: 105, y: 114 }, null],
  ])('%s', (_, lines, at, expected) => {
    expect(hitLineHandle(lines, at, 14)).toEqual(expected);
  });
});

describe('catmullRomSegments', () => {
  it('gives one segment per pair with the control points of the neighbours', () => {
    const pts = [
      { x: 0, y: 0 },
      { x: 60, y: 0 },
      { x: 60, y: 60 },
    ];
    expect(catmullRomSegments(pts)).toEqual([
      { c1: { x: 10, y: 0 }, c2: { x: 50, y: -10 }, end: { x: 60, y: 0 } },
      { c1: { x: 70, y: 10 }, c2: { x: 60, y: 50 }, end: { x: 60, y: 60 } },
    ]);
  });

  it('gives no segment for one point and one for two', () => {
    expect(catmullRomSegments([{ x: 1, y: 1 }])).toEqual([]);
    expect(catmullRomSegments([{ x: 0, y: 0 }, { x: 6, y: 0 }])).toHaveLength(1);
  });
});

describe('annotatedPath and folderOf', () => {
  it.each([
    ['/shoot/IMG_0042.ARW.jpg', '/shoot/IMG_0042.ARW_annotated.jpg', '/shoot'],
    ['C:\\shoot\\a.jpg', 'C:\\shoot\\a_annotated.jpg', 'C:\\shoot'],
    ['/shoot/noext', '/shoot/noext_annotated.jpg', '/shoot'],
    ['a.jpg', 'a_annotated.jpg', null],
  ])('%s → %s in %s', (source, target, folder) => {
    expect(annotatedPath(source)).toBe(target);
    expect(folderOf(source)).toBe(folder);
  });
});
