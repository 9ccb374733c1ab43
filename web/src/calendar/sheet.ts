// The conventions of the calendar's modal sheets: mounted first and shown 16 ms
// later so their transition runs, hidden at once and unmounted 300 ms later, and
// on phones and tablets a drag of more than 80 px on the header closes them.
import { type TouchEvent, useCallback, useEffect, useRef, useState } from 'react';

export const SHEET_SHOW_DELAY_MS = 16;
export const SHEET_UNMOUNT_MS = 300;
export const SWIPE_CLOSE_PX = 80;
export const SWIPE_CLOSE_MS = 280;
export const SHEET_TRANSITION = '0.3s';

/** A timer slot that replaces its pending timer and is cleared when the component goes away. */
export function useTimer() {
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const clear = useCallback(() => {
    clearTimeout(timer.current);
    timer.current = undefined;
  }, []);
  const start = useCallback(
    (ms: number, run: () => void) => {
      clear();
      timer.current = setTimeout(() => {
        timer.current = undefined;
        run();
      }, ms);
    },
    [clear],
  );
  useEffect(() => clear, [clear]);
  return { start, clear };
}

export interface TwoStepSheet {
  mounted: boolean;
  visible: boolean;
  open(): void;
  close(): void;
}

/** A sheet whose presence the screen decides: `open` and `close` in two steps each. */
export function useTwoStepSheet(): TwoStepSheet {
  const [mounted, setMounted] = useState(false);
  const [visible, setVisible] = useState(false);
  const timer = useTimer();
  const open = useCallback(() => {
    setMounted(true);
    timer.start(SHEET_SHOW_DELAY_MS, () => setVisible(true));
  }, [timer.start]);
  const close = useCallback(() => {
    setVisible(false);
    timer.start(SHEET_UNMOUNT_MS, () => setMounted(false));
  }, [timer.start]);
  return { mounted, visible, open, close };
}

/** For a view mounted by its own condition: visible 16 ms after `active` holds, hidden at once when not. */
export function useShownAfterMount(active: boolean): boolean {
  const [visible, setVisible] = useState(false);
  useEffect(() => {
    if (!active) {
      setVisible(false);
      return;
    }
    const timer = setTimeout(() => setVisible(true), SHEET_SHOW_DELAY_MS);
    return () => clearTimeout(timer);
  }, [active]);
  return visible;
}

export type SwipeDirection = 'down' | 'left';

/** How far a drag has moved the panel in its closing direction; travel the other way counts as none. */
export function dragTravel(direction: SwipeDirection, dx: number, dy: number): number {
  return Math.max(0, direction === 'down' ? dy : -dx);
}

export interface SwipeToClose {
  /** Pixels the panel follows the finger. */
  offset: number;
  dragging: boolean;
  /** Released past the threshold: the panel slides out. */
  closing: boolean;
  handlers: {
    onTouchStart(e: TouchEvent): void;
    onTouchMove(e: TouchEvent): void;
    onTouchEnd(): void;
  };
  /** Back to rest, for a sheet that opens again. */
  reset(): void;
}

/**
 * A drag on a panel's header: the panel follows the finger; released more than
 * 80 px away it slides out and `onClose` runs after `closeDelayMs`, else it
 * springs back. Does nothing unless enabled (phones and tablets).
 */
export function useSwipeToClose(options: {
  enabled: boolean;
  direction: SwipeDirection;
  onClose(): void;
  closeDelayMs?: number;
}): SwipeToClose {
  const { enabled, direction, onClose, closeDelayMs = SWIPE_CLOSE_MS } = options;
  const start = useRef<{ x: number; y: number } | null>(null);
  const travel = useRef(0);
  const [offset, setOffset] = useState(0);
  const [dragging, setDragging] = useState(false);
  const [closing, setClosing] = useState(false);
  const timer = useTimer();
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;

  const onTouchStart = useCallback(
    (e: TouchEvent) => {
      const touch = e.touches[0];
      if (!enabled || !touch) return;
      start.current = { x: touch.clientX, y: touch.clientY };
      travel.current = 0;
      setDragging(true);
    },
    [enabled],
  );
  const onTouchMove = useCallback(
    (e: TouchEvent) => {
      const touch = e.touches[0];
      if (!start.current || !touch) return;
      travel.current = dragTravel(direction, touch.clientX - start.current.x, touch.clientY - start.current.y);
      setOffset(travel.current);
    },
    [direction],
  );
  const onTouchEnd = useCallback(() => {
    if (!start.current) return;
    start.current = null;
    setDragging(false);
    if (travel.current > SWIPE_CLOSE_PX) {
      setClosing(true);
      timer.start(closeDelayMs, () => onCloseRef.current());
    } else {
      setOffset(0);
    }
    travel.current = 0;
  }, [closeDelayMs, timer.start]);
  const reset = useCallback(() => {
    timer.clear();
    start.current = null;
    travel.current = 0;
    setOffset(0);
    setDragging(false);
    setClosing(false);
  }, [timer.clear]);

  return { offset, dragging, closing, handlers: { onTouchStart, onTouchMove, onTouchEnd }, reset };
}

/** The transform and transition of a bottom sheet: slid down while hidden or closing, following a drag. */
export function bottomSheetMotion(isMobile: boolean, visible: boolean, swipe: SwipeToClose) {
  const transition = swipe.dragging ? 'none' : `transform ${SHEET_TRANSITION} ease, opacity ${SHEET_TRANSITION} ease`;
  if (!isMobile) return { transition: `opacity ${SHEET_TRANSITION} ease`, opacity: visible ? 1 : 0 };
  const transform = !visible || swipe.closing ? 'translateY(100%)' : `translateY(${swipe.offset}px)`;
  return { transform, transition };
}
