// The drawing layer over the shown exposure: freehand strokes, pen paths as
// smooth curves and straight lines with handles, with undo, revert and save.
import { type PointerEvent, type Ref, useCallback, useEffect, useImperativeHandle, useRef, useState } from 'react';
import { displayScale, pointerToImage } from './annotationGeometry';
import { renderAnnotationOverlay } from './annotationDrawing';
import { saveAnnotatedCopy } from './annotationSave';
import {
  EMPTY_STROKES,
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
import { getImagePreview } from './native';

export interface AnnotationSummary {
  canUndo: boolean;
  penPtCount: number;
  isSaving: boolean;
  imgLoaded: boolean;
  hasStrokes: boolean;
}

export interface AnnotationEditorHandle {
  undo(): void;
  revert(): void;
  save(): Promise<void>;
  commitPen(): void;
}

export interface AnnotationEditorProps {
  filePath: string;
  tool: Tool;
  color: string;
  onColorChange?: (color: string) => void;
  onSave: (writtenPath: string) => void;
  onCancel?: () => void;
  onStateChange?: (summary: AnnotationSummary) => void;
  ref?: Ref<AnnotationEditorHandle>;
}

function hint(tool: Tool, penPoints: number): string {
  if (tool === 'freehand') return 'Click and drag to draw';
  if (tool === 'line') return 'Click to place a line · Drag endpoints or center handle to adjust';
  if (penPoints === 0) return 'Click to place anchor points';
  return `${penPoints}${penPoints === 1 ? ' point' : ' points'} — click to add more, press Finish Path to commit`;
}

export function AnnotationEditor({ filePath, tool, color, onSave, onStateChange, ref }: AnnotationEditorProps) {
  const [dataUrl, setDataUrl] = useState<string | null>(null);
  const [natural, setNatural] = useState({ w: 0, h: 0 });
  const [state, setState] = useState<StrokeState>(EMPTY_STROKES);
  const [saving, setSaving] = useState(false);
  const boxRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const stateRef = useRef(state);
  stateRef.current = state;

  useEffect(() => {
    let current = true;
    setDataUrl(null);
    setNatural({ w: 0, h: 0 });
    getImagePreview(filePath, true).then(
      (url) => current && setDataUrl(url),
      (error: unknown) => console.error('Annotation preview failed:', error),
    );
    return () => {
      current = false;
    };
  }, [filePath]);

  const redraw = useCallback(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    const s = stateRef.current;
    const strokes = s.current ? [...s.strokes, s.current] : s.strokes;
    renderAnnotationOverlay(canvas, strokes, s.selectedId, natural.w, natural.h);
  }, [natural]);

  // The canvas takes its container's size, now and on every resize.
  useEffect(() => {
    const box = boxRef.current;
    const canvas = canvasRef.current;
    if (!box || !canvas) return undefined;
    const fit = () => {
      canvas.width = Math.max(1, Math.round(box.clientWidth));
      canvas.height = Math.max(1, Math.round(box.clientHeight));
      redraw();
    };
    fit();
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(fit);
    observer.observe(box);
    return () => observer.disconnect();
  }, [redraw]);

  useEffect(redraw, [redraw, state.strokes, state.current, state.selectedId]);

  const imgLoaded = dataUrl !== null;
  const hasStrokes = state.strokes.length > 0;
  const penPtCount = state.penPts.length;
  useEffect(() => {
    onStateChange?.({ canUndo: state.canUndo, penPtCount, isSaving: saving, imgLoaded, hasStrokes });
  }, [onStateChange, state.canUndo, penPtCount, saving, imgLoaded, hasStrokes]);

  const view = () => {
    const canvas = canvasRef.current!;
    const box = canvas.getBoundingClientRect();
    return {
      pixelW: canvas.width,
      pixelH: canvas.height,
      shownW: box.width,
      shownH: box.height,
      imageW: natural.w,
      imageH: natural.h,
    };
  };

  const at = (event: PointerEvent<HTMLCanvasElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    const v = view();
    return { point: pointerToImage(event.clientX - box.left, event.clientY - box.top, v), scale: displayScale(v) };
  };

  const onPointerDown = (event: PointerEvent<HTMLCanvasElement>) => {
    const { point, scale } = at(event);
    setState((s) => pointerDown(s, point, { tool, color, scale, now: Date.now() }));
  };
  const onPointerMove = (event: PointerEvent<HTMLCanvasElement>) => {
    const { point, scale } = at(event);
    setState((s) => pointerMove(s, point, { tool, color, scale, now: Date.now() }));
  };
  const onPointerEnd = () => setState((s) => pointerUp(s, tool));

  useImperativeHandle(
    ref,
    () => ({
      undo: () => setState(undo),
      revert: () => setState(revert),
      commitPen: () => setState((s) => commitPen(s, color)),
      async save() {
        const strokes = strokesToSave(stateRef.current, color);
        setSaving(true);
        try {
          const canvas = canvasRef.current;
          const written = await saveAnnotatedCopy(filePath, dataUrl, strokes, {
            width: canvas?.width ?? 0,
            height: canvas?.height ?? 0,
          });
          onSave(written);
        } catch (error) {
          window.alert(`Save failed: ${error instanceof Error ? error.message : String(error)}`);
        } finally {
          setSaving(false);
        }
      },
    }),
    [color, dataUrl, filePath, onSave],
  );

  return (
    <div ref={boxRef} data-testid="annotation-editor" style={{ position: 'absolute', inset: 0, background: '#000' }}>
      {dataUrl ? (
        <img
          src={dataUrl}
          alt="Annotation source"
          draggable={false}
          onLoad={(event) => setNatural({ w: event.currentTarget.naturalWidth, h: event.currentTarget.naturalHeight })}
          style={{ position: 'absolute', inset: 0, width: '100%', height: '100%', objectFit: 'contain', pointerEvents: 'none' }}
        />
      ) : (
        <div style={{ position: 'absolute', inset: 0, display: 'flex', alignItems: 'center', justifyContent: 'center', gap: 8, color: '#fff' }}>
          <div className="preview-spinner" style={{ width: 22, height: 22, border: '3px solid #ffffff55', borderTopColor: '#fff', borderRadius: '50%' }} />
          <span>Loading image…</span>
        </div>
      )}
      <canvas
        ref={canvasRef}
        aria-label="Annotation canvas"
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerEnd}
        onPointerLeave={onPointerEnd}
        style={{ position: 'absolute', inset: 0, width: '100%', height: '100%', cursor: 'crosshair', touchAction: 'none' }}
      />
      <div
        style={{
          position: 'absolute',
          bottom: 12,
          left: '50%',
          transform: 'translateX(-50%)',
          background: 'rgba(0, 0, 0, 0.6)',
          color: '#fff',
          padding: '4px 12px',
          borderRadius: 999,
          fontSize: 12,
          pointerEvents: 'none',
          whiteSpace: 'nowrap',
        }}
      >
        {hint(tool, penPtCount)}
      </div>
    </div>
  );
}
