import { describe, expect, it } from 'vitest';
import {
  EMPTY_STROKES,
  type PointerContext,
  type StrokeState,
  type Tool,
  commitPen,
  pointerDown,
  pointerMove,
  pointerUp,
  revert,
  strokesToSave,
  undo,
} from './annotationStrokes';

const ctx = (tool: Tool, scale = 1, now = 1000): PointerContext => ({ tool, color: '#ff0000', scale, now });

function penPath(points: ReadonlyArray<readonly [number, number]>, state: StrokeState = EMPTY_STROKES): StrokeState {
  return points.reduce((s, [x, y]) => pointerDown(s, { x, y }, ctx('pen')), state);
}

function freehand(points: Array<[number, number]>, state: StrokeState = EMPTY_STROKES): StrokeState {
  const [first, ...rest] = points;
  let s = pointerDown(state, { x: first[0], y: first[1] }, ctx('freehand'));
  for (const [x, y] of rest) s = pointerMove(s, { x, y }, ctx('freehand'));
  return pointerUp(s, 'freehand');
}

describe('line tool', () => {
  it.each([
    [1, 80],
    [0.5, 160],
    [2, 40],
  ])('a click on empty space at scale %s adds a line reaching %s image pixels to each side', (scale, half) => {
    const s = pointerDown(EMPTY_STROKES, { x: 300, y: 200 }, ctx('line', scale, 42));
    expect(s.strokes).toEqual([{ type: 'line', id: 'l42', p1: { x: 300 - half, y: 200 }, p2: { x: 300 + half, y: 200 }, color: '#ff0000' }]);
    expect(s.selectedId).toBe('l42');
    expect(s.drawing).toBe(false);
    expect(s.canUndo).toBe(true);
  });

  it('drags an end or the whole line, and undoes the drag as one change', () => {
    const made = pointerDown(EMPTY_STROKES, { x: 100, y: 100 }, ctx('line'));
    // The midpoint handle: both ends move by the pointer's distance from it.
    let s = pointerDown(made, { x: 102, y: 100 }, ctx('line', 1, 2000));
    expect(s.activeHandle).toBe('mid');
    s = pointerMove(s, { x: 110, y: 130 }, ctx('line'));
    s = pointerMove(s, { x: 120, y: 150 }, ctx('line'));
    s = pointerUp(s, 'line');
    expect(s.strokes[0]).toMatchObject({ p1: { x: 40, y: 150 }, p2: { x: 200, y: 150 } });
    expect(s.activeHandle).toBeNull();
    // Moving without a pressed handle changes nothing.
    expect(pointerMove(s, { x: 0, y: 0 }, ctx('line'))).toBe(s);
    s = pointerDown(s, { x: 200, y: 150 }, ctx('line'));
    expect(s.activeHandle).toBe('p2');
    s = pointerUp(pointerMove(s, { x: 250, y: 10 }, ctx('line')), 'line');
    expect(s.strokes[0]).toMatchObject({ p1: { x: 40, y: 150 }, p2: { x: 250, y: 10 } });
    s = undo(s);
    expect(s.strokes[0]).toMatchObject({ p1: { x: 40, y: 150 }, p2: { x: 200, y: 150 } });
    expect(s.selectedId).toBeNull();
    s = undo(undo(s));
    expect(s.strokes).toEqual([]);
    expect(s.canUndo).toBe(false);
  });
});

describe('freehand and pen', () => {
  it('commits a freehand stroke on release, with every point', () => {
    const s = freehand([
      [0, 0],
      [5, 5],
      [9, 3],
    ]);
    expect(s.strokes).toEqual([{ type: 'freehand', pts: [{ x: 0, y: 0 }, { x: 5, y: 5 }, { x: 9, y: 3 }], color: '#ff0000' }]);
    expect(s.current).toBeNull();
    expect(s.history).toEqual([[]]);
  });

  it('follows the pointer with a rubber band and commits only from two points', () => {
    let s = penPath([[0, 0]]);
    expect(commitPen(s, '#ff0000')).toBe(s);
    s = pointerMove(s, { x: 7, y: 7 }, ctx('pen'));
    expect(s.current?.pts).toEqual([{ x: 0, y: 0 }, { x: 7, y: 7 }]);
    expect(s.penPts).toHaveLength(1);
    s = commitPen(penPath([[10, 0]], s), '#00ff00');
    expect(s.strokes).toEqual([{ type: 'pen', pts: [{ x: 0, y: 0 }, { x: 10, y: 0 }], color: '#00ff00' }]);
    expect(s.penPts).toEqual([]);
    expect(s.current).toBeNull();
  });
});

describe('undo machine', () => {
  it('takes back pen points one by one, then the committed changes', () => {
    let s = freehand([
      [0, 0],
      [1, 1],
    ]);
    s = freehand(
      [
        [5, 5],
        [6, 6],
      ],
      s,
    );
    s = penPath(
      [
        [10, 10],
        [20, 20],
        [30, 30],
      ],
      s,
    );
    s = undo(s);
    expect(s.penPts).toHaveLength(2);
    expect(s.current?.pts).toHaveLength(2);
    expect(s.strokes).toHaveLength(2);
    s = undo(undo(s));
    expect(s.penPts).toEqual([]);
    expect(s.current).toBeNull();
    expect(s.strokes).toHaveLength(2);
    // The fourth undo goes back before the previous committed change.
    s = undo(s);
    expect(s.strokes).toHaveLength(1);
    expect(s.canUndo).toBe(true);
    s = undo(s);
    expect(s.strokes).toEqual([]);
    expect(s.canUndo).toBe(false);
    expect(undo(s)).toBe(s);
  });

  it('revert empties strokes, pen points and history', () => {
    const s = revert(penPath([[1, 1]], freehand([[0, 0], [2, 2]])));
    expect(s).toMatchObject({ strokes: [], penPts: [], current: null, history: [], canUndo: false, selectedId: null });
  });
});

describe('strokesToSave', () => {
  const drawn = freehand([
    [0, 0],
    [4, 4],
  ]);
  it.each([
    ['two uncommitted pen points are burned as a path', [[1, 1], [9, 9]], 2],
    ['one pen point is left out', [[1, 1]], 1],
    ['no pen points', [], 1],
  ] as const)('%s', (_, points, count) => {
    const s = penPath(points, drawn);
    const saved = strokesToSave(s, '#ff0000');
    expect(saved).toHaveLength(count);
    if (count === 2) expect(saved[1]).toEqual({ type: 'pen', pts: [{ x: 1, y: 1 }, { x: 9, y: 9 }], color: '#ff0000' });
  });
});
