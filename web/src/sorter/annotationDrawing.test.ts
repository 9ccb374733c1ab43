import { describe, expect, it } from 'vitest';
import { drawStrokes, renderAnnotationOverlay } from './annotationDrawing';
import type { Stroke } from './annotationStrokes';

// A canvas whose 2D context records the calls and the state they ran with.
function recordingCanvas(width: number, height: number) {
  const calls: Array<[string, ...unknown[]]> = [];
  const ctx: Record<string, unknown> = { lineWidth: 1, strokeStyle: '', fillStyle: '', lineCap: 'butt', lineJoin: 'miter' };
  for (const name of ['clearRect', 'setTransform', 'save', 'restore', 'translate', 'scale', 'beginPath', 'moveTo', 'lineTo', 'bezierCurveTo', 'arc', 'rect', 'fill']) {
    ctx[name] = (...args: unknown[]) => calls.push([name, ...args]);
  }
  ctx.stroke = () => calls.push(['stroke', ctx.strokeStyle, ctx.lineWidth]);
  const canvas = { width, height, getContext: () => ctx } as unknown as HTMLCanvasElement;
  return { canvas, calls, names: () => calls.map((c) => c[0]) };
}

const line: Stroke = { type: 'line', id: 'l1', p1: { x: 0, y: 10 }, p2: { x: 100, y: 10 }, color: '#00ff00' };

describe('drawStrokes', () => {
  it.each([
    ['one point is skipped', [{ x: 1, y: 1 }], []],
    ['two points are a segment', [{ x: 1, y: 1 }, { x: 5, y: 5 }], ['moveTo', 'lineTo', 'stroke']],
    ['three points are two curves', [{ x: 0, y: 0 }, { x: 6, y: 0 }, { x: 6, y: 6 }], ['moveTo', 'bezierCurveTo', 'bezierCurveTo', 'stroke']],
  ])('%s', (_, pts, drawn) => {
    const { canvas, names } = recordingCanvas(50, 50);
    drawStrokes(canvas, [{ type: 'pen', pts, color: '#ff0000' }], null, false);
    expect(names().filter((n) => n !== 'beginPath')).toEqual(drawn);
  });

  it('keeps sizes constant on screen and hides handles when asked', () => {
    const shown = recordingCanvas(50, 50);
    drawStrokes(shown.canvas, [line], 'l1', true, false, 0.5);
    expect(shown.calls[0]).toEqual(['clearRect', 0, 0, 50, 50]);
    expect(shown.calls.find((c) => c[0] === 'stroke')).toEqual(['stroke', '#00ff00', 6]);
    expect(shown.calls.filter((c) => c[0] === 'arc').map((c) => c.slice(1, 4))).toEqual([
      [0, 10, 14],
      [100, 10, 14],
    ]);
    expect(shown.calls.find((c) => c[0] === 'rect')).toEqual(['rect', 36, -4, 28, 28]);
    const burned = recordingCanvas(50, 50);
    drawStrokes(burned.canvas, [line], 'l1', false, true, 0.5);
    expect(burned.names()).not.toContain('arc');
    expect(burned.names()).not.toContain('clearRect');
  });
});

describe('renderAnnotationOverlay', () => {
  it('draws in image coordinates over the fitted image', () => {
    const { canvas, calls } = recordingCanvas(1000, 600);
    renderAnnotationOverlay(canvas, [line], null, 1200, 900);
    expect(calls.find((c) => c[0] === 'translate')).toEqual(['translate', 100, 0]);
    const scaled = calls.find((c) => c[0] === 'scale')!;
    expect(scaled[1]).toBeCloseTo(2 / 3);
    expect(scaled[2]).toBeCloseTo(2 / 3);
    expect(calls.find((c) => c[0] === 'stroke')?.[2]).toBeCloseTo(4.5);
  });

  it('only clears while the image size is unknown', () => {
    const { canvas, names } = recordingCanvas(100, 100);
    renderAnnotationOverlay(canvas, [line], null, 0, 0);
    expect(names()).toEqual(['setTransform', 'clearRect']);
  });
});
