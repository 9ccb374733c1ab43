// Geometry of the annotation editor. Strokes live in pixels of the preview
// image; the screen shows that image fitted into the canvas.

export interface Point {
  x: number;
  y: number;
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Screen-pixel sizes, divided by the display scale before drawing. */
export const ANNOTATION_SIZES = { strokeWidth: 3, handleRadius: 7, hitDistance: 14 } as const;
/** A new line reaches this many screen pixels to each side of the click. */
export const NEW_LINE_HALF_LENGTH = 80;
export const HANDLE_OUTLINE_WIDTH = 2;

/** Where an image of `imageW`×`imageH` is shown when fitted, centred, into the container. */
export function fitContain(containerW: number, containerH: number, imageW: number, imageH: number): Rect {
  const k = Math.min(containerW / imageW, containerH / imageH);
  const w = imageW * k;
  const h = imageH * k;
  return { x: (containerW - w) / 2, y: (containerH - h) / 2, w, h };
}

export interface CanvasView {
  /** The canvas's pixel size. */
  pixelW: number;
  pixelH: number;
  /** Its displayed size (CSS pixels). */
  shownW: number;
  shownH: number;
  /** The image's natural size; 0 while unknown. */
  imageW: number;
  imageH: number;
}

/** Image pixels per screen pixel of the fitted image; 1 while the image size is unknown. */
export function displayScale(view: CanvasView): number {
  if (!view.imageW || !view.imageH) return 1;
  return fitContain(view.pixelW, view.pixelH, view.imageW, view.imageH).w / view.imageW;
}

/** A pointer position inside the canvas element, in image coordinates (canvas pixels while the image size is unknown). */
export function pointerToImage(offsetX: number, offsetY: number, view: CanvasView): Point {
  const cx = view.shownW ? (offsetX * view.pixelW) / view.shownW : offsetX;
  const cy = view.shownH ? (offsetY * view.pixelH) / view.shownH : offsetY;
  if (!view.imageW || !view.imageH) return { x: cx, y: cy };
  const r = fitContain(view.pixelW, view.pixelH, view.imageW, view.imageH);
  return { x: ((cx - r.x) / r.w) * view.imageW, y: ((cy - r.y) / r.h) * view.imageH };
}

export function midpoint(a: Point, b: Point): Point {
  return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
}

export type Handle = 'p1' | 'p2' | 'mid';

export interface LineLike {
  id: string;
  p1: Point;
  p2: Point;
}

/**
 * The line handle under the pointer: lines from the newest to the oldest,
 * for each its p2, then p1, then the midpoint; the first closer than
 * `threshold` wins.
 */
export function hitLineHandle(lines: readonly LineLike[], at: Point, threshold: number): { id: string; handle: Handle } | null {
  for (let i = lines.length - 1; i >= 0; i -= 1) {
    const line = lines[i];
    const candidates: Array<[Handle, Point]> = [
      ['p2', line.p2],
      ['p1', line.p1],
      ['mid', midpoint(line.p1, line.p2)],
    ];
    for (const [handle, point] of candidates) {
      if (Math.hypot(point.x - at.x, point.y - at.y) < threshold) return { id: line.id, handle };
    }
  }
  return null;
}

export interface BezierSegment {
  c1: Point;
  c2: Point;
  end: Point;
}

/**
 * The Catmull-Rom curve through `points` as one cubic Bézier per segment:
 * for the segment b→c with neighbours a and d (clamped at the ends), the
 * control points are b + (c − a) / 6 and c − (d − b) / 6.
 */
export function catmullRomSegments(points: readonly Point[]): BezierSegment[] {
  const last = points.length - 1;
  const segments: BezierSegment[] = [];
  for (let i = 0; i < last; i += 1) {
    const a = points[Math.max(i - 1, 0)];
    const b = points[i];
    const c = points[i + 1];
    const d = points[Math.min(i + 2, last)];
    segments.push({
      c1: { x: b.x + (c.x - a.x) / 6, y: b.y + (c.y - a.y) / 6 },
      c2: { x: c.x - (d.x - b.x) / 6, y: c.y - (d.y - b.y) / 6 },
      end: c,
    });
  }
  return segments;
}

/** The annotated copy's path: beside the source, its stem (last extension cut) + "_annotated.jpg". */
export function annotatedPath(filePath: string): string {
  const separator = filePath.includes('/') ? '/' : '\\';
  const cut = filePath.lastIndexOf(separator);
  const folder = filePath.slice(0, cut + 1);
  const name = filePath.slice(cut + 1);
  const dot = name.lastIndexOf('.');
  const stem = dot >= 0 ? name.slice(0, dot) : name;
  return `${folder}${stem}_annotated.jpg`;
}

/** The folder part of a path: before the last "/", or before the last "\" when it has no "/"; null without either. */
export function folderOf(filePath: string): string | null {
  const slash = filePath.lastIndexOf('/');
  const cut = slash >= 0 ? slash : filePath.lastIndexOf('\\');
  return cut >= 0 ? filePath.slice(0, cut) : null;
}
