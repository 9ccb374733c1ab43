// Swipes on the calendar list (phones and tablets): across the day list to
// change the period, from the left edge to open the side menu.
import { type TouchEvent, useRef } from 'react';

export const PERIOD_SWIPE_PX = 60;
export const EDGE_SWIPE_PX = 50;
export const EDGE_STRIP_PX = 24;
const MOSTLY_HORIZONTAL = 1.5;

/** The period step of a swipe on the day list: left is the next period, right the previous, else 0. */
export function periodSwipeStep(dx: number, dy: number): -1 | 0 | 1 {
  if (Math.abs(dx) <= PERIOD_SWIPE_PX || Math.abs(dx) <= MOSTLY_HORIZONTAL * Math.abs(dy)) return 0;
  return dx < 0 ? 1 : -1;
}

/** A rightward swipe from the edge strip that opens the side menu. */
export function edgeSwipeOpens(dx: number, dy: number): boolean {
  return dx > EDGE_SWIPE_PX && dx > MOSTLY_HORIZONTAL * Math.abs(dy);
}

/** Touch handlers that report the travel of one touch from its start to its end. */
export function useSwipe(onSwipe: (dx: number, dy: number) => void) {
  const start = useRef<{ x: number; y: number } | null>(null);
  const last = useRef<{ x: number; y: number } | null>(null);
  const onSwipeRef = useRef(onSwipe);
  onSwipeRef.current = onSwipe;
  return {
    onTouchStart(e: TouchEvent) {
      const t = e.touches[0];
      start.current = t ? { x: t.clientX, y: t.clientY } : null;
      last.current = start.current;
    },
    onTouchMove(e: TouchEvent) {
      const t = e.touches[0];
      if (t) last.current = { x: t.clientX, y: t.clientY };
    },
    onTouchEnd(e: TouchEvent) {
      const t = e.changedTouches[0];
      const end = t ? { x: t.clientX, y: t.clientY } : last.current;
      if (start.current && end) onSwipeRef.current(end.x - start.current.x, end.y - start.current.y);
      start.current = null;
      last.current = null;
    },
  };
}
