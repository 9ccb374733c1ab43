import { describe, expect, it } from 'vitest';
import { rescanAfterAnnotation, rescanAfterTrim } from './previewRescan';

function workspace(currentPath: string | null, sourceRoot: string | null = '/src') {
  const scans: Array<[string, boolean]> = [];
  const folderCache = new Map<string, unknown>([
    ['/src', []],
    ['/src/day2', []],
    ['/elsewhere', []],
  ]);
  return { scans, folderCache, currentPath, sourceRoot, scanFolder: (f: string, busy: boolean) => void scans.push([f, busy]) };
}

describe('rescanAfterAnnotation', () => {
  it.each([
    // written file, current folder, scans, cache entries left
    ['/src/day2/a_annotated.jpg', '/src/day2', [['/src/day2', true]], ['/src', '/src/day2', '/elsewhere']],
    ['/src/day2/a_annotated.jpg', '/src/day2/', [['/src/day2/', true]], ['/src', '/src/day2', '/elsewhere']],
    // A sorted stack of another folder: that folder's cache goes, the pile shown is rescanned.
    ['/elsewhere/a_annotated.jpg', '/src/day2', [['/src/day2', true]], ['/src', '/src/day2']],
    ['/elsewhere/a_annotated.jpg', null, [['/src', true]], ['/src', '/src/day2']],
    ['a_annotated.jpg', '/src/day2', [['/src/day2', true]], ['/src', '/src/day2', '/elsewhere']],
  ])('%s with %s shown', (written, current, scans, left) => {
    const w = workspace(current);
    rescanAfterAnnotation(written, w);
    expect(w.scans).toEqual(scans);
    expect([...w.folderCache.keys()]).toEqual(left);
  });

  it('scans the written folder when no folder is shown', () => {
    const w = workspace(null, null);
    rescanAfterAnnotation('/elsewhere/a_annotated.jpg', w);
    expect(w.scans).toEqual([['/elsewhere', true]]);
  });
});

describe('rescanAfterTrim', () => {
  it.each([
    ['/src/day2', [['/src/day2', false]], ['/src', '/elsewhere']],
    [null, [['/src', false]], ['/src/day2', '/elsewhere']],
  ])('with %s shown', (current, scans, left) => {
    const w = workspace(current);
    rescanAfterTrim(w);
    expect(w.scans).toEqual(scans);
    expect([...w.folderCache.keys()]).toEqual(left);
  });
});
