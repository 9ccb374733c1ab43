import { describe, expect, it } from 'vitest';
import type { AssetItem } from './assetItem';
import { type DefaultExposure, initialExposureIndex } from './previewHandoff';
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

describe('initialExposureIndex (the hand-off)', () => {
  const exposures = ['/s/a.jpg', '/s/b.jpg', '/s/c.jpg', '/s/d.jpg', '/s/e.jpg'];
  const bracket: AssetItem = { id: 'k', room_label: 'Unsorted', timestamp: 1, name: 'a.jpg', asset_type: 'Bracket', primary_path: '/s/c.jpg', all_exposures: exposures };
  it.each<[DefaultExposure, AssetItem, number]>([
    ['dark', bracket, 0],
    ['bright', bracket, 4],
    ['medium', bracket, 2],
    ['medium', { ...bracket, primary_path: '/elsewhere.jpg' }, 0],
    ['bright', { ...bracket, asset_type: 'Video', all_exposures: ['/s/v.mp4'] }, 0],
    ['bright', { ...bracket, all_exposures: [] }, 0],
  ])('%s on %j gives %i', (setting, stack, expected) => {
    expect(initialExposureIndex(stack, setting)).toBe(expected);
  });

  it('bright shows 5/5 and the next exposure key wraps to 1/5', () => {
    const index = initialExposureIndex(bracket, 'bright');
    expect(index + 1).toBe(5);
    expect(wrapStep(index, exposures.length, 'next') + 1).toBe(1);
    expect(shownExposure(bracket, 9)).toBe('/s/c.jpg');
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
