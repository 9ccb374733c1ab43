// The annotation editor's strokes and their history, as pure steps: each
// pointer event, undo, revert and the finished pen path return the next
// state. Coordinates are image pixels.
import { type Handle, type Point, NEW_LINE_HALF_LENGTH, hitLineHandle, midpoint } from './annotationGeometry';

export type Tool = 'freehand' | 'pen' | 'line';

export interface PathStroke {
  type: 'freehand' | 'pen';
  pts: Point[];
  color: string;
}

export interface LineStroke {
  type: 'line';
  id: string;
  p1: Point;
  p2: Point;
  color: string;
}

export type Stroke = PathStroke | LineStroke;

export interface StrokeState {
  strokes: Stroke[];
  current: PathStroke | null;
  penPts: Point[];
  selectedId: string | null;
  activeHandle: Handle | null;
  drawing: boolean;
  history: Stroke[][];
  canUndo: boolean;
}

export const EMPTY_STROKES: StrokeState = {
  strokes: [],
  current: null,
  penPts: [],
  selectedId: null,
  activeHandle: null,
  drawing: false,
  history: [],
  canUndo: false,
};

/** What a pointer event needs besides its position. */
export interface PointerContext {
  tool: Tool;
  color: string;
  /** Display scale: screen pixels per image pixel. */
  scale: number;
  /** Creation time in milliseconds, for a new line's id. */
  now: number;
}

function snapshot(state: StrokeState): Pick<StrokeState, 'history' | 'canUndo'> {
  return { history: [...state.history, state.strokes], canUndo: true };
}

function lines(strokes: readonly Stroke[]): LineStroke[] {
  return strokes.filter((s): s is LineStroke => s.type === 'line');
}

export function pointerDown(state: StrokeState, at: Point, ctx: PointerContext): StrokeState {
  if (ctx.tool === 'line') {
    const hit = hitLineHandle(lines(state.strokes), at, 14 / ctx.scale);
    if (hit) return { ...state, ...snapshot(state), selectedId: hit.id, activeHandle: hit.handle, drawing: true };
    const half = NEW_LINE_HALF_LENGTH / ctx.scale;
    const line: LineStroke = {
      type: 'line',
      id: `l${ctx.now}`,
      p1: { x: at.x - half, y: at.y },
      p2: { x: at.x + half, y: at.y },
      color: ctx.color,
    };
    return { ...state, ...snapshot(state), strokes: [...state.strokes, line], selectedId: line.id };
  }
  if (ctx.tool === 'freehand') {
    return { ...state, drawing: true, current: { type: 'freehand', pts: [at], color: ctx.color } };
  }
  const penPts = [...state.penPts, at];
  return { ...state, penPts, current: { type: 'pen', pts: penPts, color: ctx.color } };
}

function dragLine(line: LineStroke, handle: Handle, at: Point): LineStroke {
  if (handle === 'p1') return { ...line, p1: at };
  if (handle === 'p2') return { ...line, p2: at };
  const mid = midpoint(line.p1, line.p2);
  const dx = at.x - mid.x;
  const dy = at.y - mid.y;
  return { ...line, p1: { x: line.p1.x + dx, y: line.p1.y + dy }, p2: { x: line.p2.x + dx, y: line.p2.y + dy } };
}

export function pointerMove(state: StrokeState, at: Point, ctx: PointerContext): StrokeState {
  if (ctx.tool === 'line') {
    const handle = state.activeHandle;
    if (!state.drawing || !handle || !state.selectedId) return state;
    const strokes = state.strokes.map((s) => (s.type === 'line' && s.id === state.selectedId ? dragLine(s, handle, at) : s));
    return { ...state, strokes };
  }
  if (ctx.tool === 'freehand') {
    if (!state.drawing || !state.current) return state;
    return { ...state, current: { ...state.current, pts: [...state.current.pts, at] } };
  }
  if (state.penPts.length === 0) return state;
  return { ...state, current: { type: 'pen', pts: [...state.penPts, at], color: ctx.color } };
}

/** Pointer released or leaving the canvas. */
export function pointerUp(state: StrokeState, tool: Tool): StrokeState {
  let next = state;
  if (tool === 'freehand' && state.drawing && state.current) {
    next = { ...state, ...snapshot(state), strokes: [...state.strokes, state.current], current: null };
  }
  if (tool === 'line') next = { ...next, activeHandle: null };
  return { ...next, drawing: false };
}

export function commitPen(state: StrokeState, color: string): StrokeState {
  if (state.penPts.length < 2) return state;
  const pen: PathStroke = { type: 'pen', pts: state.penPts, color };
  return { ...state, ...snapshot(state), strokes: [...state.strokes, pen], penPts: [], current: null };
}

export function undo(state: StrokeState): StrokeState {
  if (state.penPts.length > 0) {
    const penPts = state.penPts.slice(0, -1);
    const current = penPts.length > 0 && state.current ? { ...state.current, pts: penPts } : null;
    return { ...state, penPts, current };
  }
  if (state.history.length === 0) return state;
  const history = state.history.slice(0, -1);
  return {
    ...state,
    strokes: state.history[state.history.length - 1],
    history,
    selectedId: null,
    canUndo: history.length > 0,
  };
}

export function revert(state: StrokeState): StrokeState {
  return { ...state, history: [], strokes: [], penPts: [], current: null, selectedId: null, canUndo: false };
}

/** What Save burns in: the committed strokes, and an unfinished pen path of two or more points. */
export function strokesToSave(state: StrokeState, color: string): Stroke[] {
  if (state.penPts.length < 2) return state.strokes;
  return [...state.strokes, { type: 'pen', pts: state.penPts, color }];
}
