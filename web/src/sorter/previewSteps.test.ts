import { describe, expect, it } from 'vitest';
import { nameWithoutExtension, shownExposure, wrapStep, zoomIn, zoomOut } from './previewSteps';

describe('wrapStep', () => {
  it.each([
    [3, 4, 'next', 0],
    [0, 4, 'prev', 3],
    [1, 4, 'next', 2],
    [2, 4, 'prev', 1],
    [0, 1, 'next', 0],
    [0, 0, 'prev', 0],
  ] as const)('index %i of %i, %s → %i', (index, length, direction, expected) => {
    expect(wrapStep(index, length, direction)).toBe(expected);
  });
});

describe('zoom', () => {
  it('twelve steps in stop at 5, and steps out stop at 1', () => {
    let zoom = 1;
    const seen: number[] = [];
    for (let i = 0; i < 12; i += 1) seen.push((zoom = zoomIn(zoom)));
    expect(seen).toEqual([1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5, 5, 5, 5]);
    for (let i = 0; i < 12; i += 1) zoom = zoomOut(zoom);
    expect(zoom).toBe(1);
    expect(zoomOut(1.5)).toBe(1);
  });
});

describe('nameWithoutExtension', () => {
  it.each([
    ['DSC0001.ARW', 'DSC0001'],
    ['IMG.0042.jpg', 'IMG.0042'],
    ['README', 'README'],
  ])('%s → %s', (name, expected) => expect(nameWithoutExtension(name)).toBe(expected));
});
