// The lightbox's swipe gestures on small screens: which axis a gesture takes,
// how far the media follows the finger, and what the gesture does at its end.

export type SwipeAxis = 'horizontal' | 'vertical';
export type SwipeOutcome = 'next' | 'previous' | 'close' | 'spring-back';

/** Movement before a gesture picks its axis. */
export const AXIS_LOCK_PX = 8;
/** Sideways movement that changes the item. */
export const CHANGE_ITEM_PX = 50;
/** Downward movement that closes the lightbox. */
export const CLOSE_PX = 80;
export const SWIPE_ANIMATION_MS = 280;
export const SWIPE_EASING = 'cubic-bezier(0.25, 0.46, 0.45, 0.94)';

/** The axis once the finger has moved far enough, or null while undecided. */
export function pickAxis(dx: number, dy: number): SwipeAxis | null {
  if (Math.abs(dx) <= AXIS_LOCK_PX && Math.abs(dy) <= AXIS_LOCK_PX) return null;
  return Math.abs(dx) >= Math.abs(dy) ? 'horizontal' : 'vertical';
}

/** Where the media area stands while the finger moves: sideways, or downwards only. */
export function followOffset(axis: SwipeAxis, dx: number, dy: number): { x: number; y: number } {
  return axis === 'horizontal' ? { x: dx, y: 0 } : { x: 0, y: Math.max(0, dy) };
}

/** What a gesture does when the finger lifts. */
export function swipeOutcome(
  axis: SwipeAxis | null,
  dx: number,
  dy: number,
  neighbours: { hasPrevious: boolean; hasNext: boolean },
): SwipeOutcome {
  if (axis === 'horizontal') {
    if (dx < -CHANGE_ITEM_PX && neighbours.hasNext) return 'next';
    if (dx > CHANGE_ITEM_PX && neighbours.hasPrevious) return 'previous';
  }
  if (axis === 'vertical' && dy > CLOSE_PX) return 'close';
  return 'spring-back';
}
