// The previewed picture, scaled by the zoom and moved by dragging while zoomed.
import { type ReactNode, useRef, useState } from 'react';
import type { Point } from './annotationGeometry';

export interface ZoomablePictureProps {
  zoom: number;
  pan: Point;
  onPan: (pan: Point) => void;
  onReset: () => void;
  children: ReactNode;
}

export function ZoomablePicture({ zoom, pan, onPan, onReset, children }: ZoomablePictureProps) {
  const [dragging, setDragging] = useState(false);
  const dragStart = useRef<Point>({ x: 0, y: 0 });
  const end = () => setDragging(false);
  return (
    <div
      data-testid="zoomable-picture"
      onMouseDown={(event) => {
        if (zoom <= 1) return;
        event.preventDefault();
        dragStart.current = { x: event.clientX - pan.x, y: event.clientY - pan.y };
        setDragging(true);
      }}
      onMouseMove={(event) => {
        if (dragging) onPan({ x: event.clientX - dragStart.current.x, y: event.clientY - dragStart.current.y });
      }}
      onMouseUp={end}
      onMouseLeave={end}
      onDoubleClick={onReset}
      style={{
        width: '100%',
        height: '100%',
        transform: `translate(${pan.x}px, ${pan.y}px) scale(${zoom})`,
        transition: dragging ? 'none' : 'transform 0.2s ease-out',
        cursor: zoom > 1 ? (dragging ? 'grabbing' : 'grab') : 'default',
      }}
    >
      {children}
    </div>
  );
}
