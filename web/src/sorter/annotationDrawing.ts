// Drawing of strokes onto a canvas: the editor's overlay and the burned-in
// copy that Save writes.
import { ANNOTATION_SIZES, HANDLE_OUTLINE_WIDTH, catmullRomSegments, fitContain, midpoint } from './annotationGeometry';
import type { LineStroke, PathStroke, Stroke } from './annotationStrokes';

type Context = CanvasRenderingContext2D;

function drawPath(ctx: Context, stroke: PathStroke): void {
  const pts = stroke.pts;
  if (pts.length < 2) return;
  ctx.beginPath();
  ctx.moveTo(pts[0].x, pts[0].y);
  if (pts.length === 2) ctx.lineTo(pts[1].x, pts[1].y);
  else for (const s of catmullRomSegments(pts)) ctx.bezierCurveTo(s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.end.x, s.end.y);
  ctx.stroke();
}

function drawHandles(ctx: Context, line: LineStroke, selected: boolean, radius: number, scale: number): void {
  ctx.save();
  ctx.fillStyle = `rgba(255, 255, 255, ${selected ? 0.9 : 0.55})`;
  ctx.strokeStyle = line.color;
  ctx.lineWidth = HANDLE_OUTLINE_WIDTH / scale;
  for (const p of [line.p1, line.p2]) {
    ctx.beginPath();
    ctx.arc(p.x, p.y, radius, 0, Math.PI * 2);
    ctx.fill();
    ctx.stroke();
  }
  const mid = midpoint(line.p1, line.p2);
  ctx.beginPath();
  ctx.rect(mid.x - radius, mid.y - radius, radius * 2, radius * 2);
  ctx.fill();
  ctx.stroke();
  ctx.restore();
}

/** Draws `strokes` in image coordinates; sizes are screen pixels divided by `scale`. */
export function drawStrokes(
  canvas: HTMLCanvasElement,
  strokes: readonly Stroke[],
  selectedId: string | null,
  clearFirst = true,
  hideHandles = false,
  scale = 1,
): void {
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  if (clearFirst) ctx.clearRect(0, 0, canvas.width, canvas.height);
  const radius = ANNOTATION_SIZES.handleRadius / scale;
  ctx.lineWidth = ANNOTATION_SIZES.strokeWidth / scale;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  for (const stroke of strokes) {
    ctx.strokeStyle = stroke.color;
    ctx.lineWidth = ANNOTATION_SIZES.strokeWidth / scale;
    if (stroke.type !== 'line') {
      drawPath(ctx, stroke);
      continue;
    }
    ctx.beginPath();
    ctx.moveTo(stroke.p1.x, stroke.p1.y);
    ctx.lineTo(stroke.p2.x, stroke.p2.y);
    ctx.stroke();
    if (!hideHandles) drawHandles(ctx, stroke, stroke.id === selectedId, radius, scale);
  }
}

/** Clears the overlay and draws the strokes over the fitted image's place. */
export function renderAnnotationOverlay(
  canvas: HTMLCanvasElement,
  strokes: readonly Stroke[],
  selectedId: string | null,
  imageW: number,
  imageH: number,
): void {
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  if (!imageW || !imageH) return;
  const r = fitContain(canvas.width, canvas.height, imageW, imageH);
  ctx.save();
  ctx.translate(r.x, r.y);
  ctx.scale(r.w / imageW, r.h / imageH);
  drawStrokes(canvas, strokes, selectedId, false, false, r.w / imageW);
  ctx.restore();
}
