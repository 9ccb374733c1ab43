// Full-screen preview of the media files of a folder: photos through the
// preview renderer, videos through the local video server. On small screens
// the media area follows swipes (next, previous, close).
import { TriangleAlert, ChevronLeft, ChevronRight, CircleX, LoaderCircle } from 'lucide-react';
import { type CSSProperties, type TouchEvent, useEffect, useRef, useState } from 'react';
import { convertFileSrc, invoke } from '../bridge';
import { mediaKind } from './mediaKind';
import {
  SWIPE_ANIMATION_MS,
  SWIPE_EASING,
  type SwipeAxis,
  followOffset,
  pickAxis,
  swipeOutcome,
} from './swipe';
import { useModalFocus } from './useModalFocus';

export interface LightboxItem {
  file: { name: string };
  path: string;
}

export interface MediaLightboxProps {
  siblings: LightboxItem[];
  initialIndex: number;
  isSmallScreen: boolean;
  videoServerPort?: number | null;
  onClose: () => void;
}

export function videoStreamUrl(port: number, path: string): string {
  return `http://127.0.0.1:${port}/stream?path=${encodeURIComponent(path)}`;
}

interface Offset {
  x: number;
  y: number;
  animated: boolean;
}

const REST: Offset = { x: 0, y: 0, animated: false };

export function MediaLightbox({ siblings, initialIndex, isSmallScreen, videoServerPort, onClose }: MediaLightboxProps) {
  const [index, setIndex] = useState(initialIndex);
  const [loading, setLoading] = useState(true);
  const [source, setSource] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [offset, setOffset] = useState<Offset>(REST);
  const root = useRef<HTMLDivElement>(null);
  const gesture = useRef<{ x0: number; y0: number; axis: SwipeAxis | null; dx: number; dy: number } | null>(null);
  const animating = useRef(false);
  const timers = useRef<number[]>([]);
  useModalFocus(root, { onEscape: onClose });

  const count = siblings.length;
  const item = siblings[index] ?? siblings[0];
  const hasPrevious = index > 0;
  const hasNext = index < count - 1;

  useEffect(() => {
    let current = true;
    setLoading(true);
    setSource(null);
    setError(null);
    if (!item) return undefined;
    const kind = mediaKind(item.file.name);
    if (kind === 'image') {
      invoke<string>('get_image_preview', { path: item.path, highRes: true })
        .then((url) => {
          // An answer for an item no longer shown is dropped.
          if (current) setSource(url);
        })
        .catch((failure: unknown) => {
          if (current) setError(String(failure));
        })
        .finally(() => {
          if (current) setLoading(false);
        });
    } else {
      if (kind === 'video') setSource(videoServerPort ? videoStreamUrl(videoServerPort, item.path) : convertFileSrc(item.path));
      setLoading(false);
    }
    return () => {
      current = false;
    };
  }, [index, item, videoServerPort]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'ArrowLeft' && index > 0) setIndex(index - 1);
      if (event.key === 'ArrowRight' && index < count - 1) setIndex(index + 1);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [index, count]);

  useEffect(() => () => timers.current.forEach((timer) => window.clearTimeout(timer)), []);

  const later = (ms: number, run: () => void) => {
    timers.current.push(window.setTimeout(run, ms));
  };

  const changeItem = (step: 1 | -1) => {
    const width = window.innerWidth;
    animating.current = true;
    setOffset({ x: -step * width, y: 0, animated: true });
    later(SWIPE_ANIMATION_MS, () => {
      setOffset({ x: step * width, y: 0, animated: false });
      setIndex((shown) => shown + step);
      requestAnimationFrame(() =>
        requestAnimationFrame(() => {
          setOffset({ ...REST, animated: true });
          later(SWIPE_ANIMATION_MS, () => {
            animating.current = false;
          });
        }),
      );
    });
  };

  const onTouchStart = (event: TouchEvent) => {
    if (!isSmallScreen || animating.current) return;
    const touch = event.touches[0];
    gesture.current = { x0: touch.clientX, y0: touch.clientY, axis: null, dx: 0, dy: 0 };
  };

  const onTouchMove = (event: TouchEvent) => {
    const g = gesture.current;
    if (!g || animating.current) return;
    const touch = event.touches[0];
    g.dx = touch.clientX - g.x0;
    g.dy = touch.clientY - g.y0;
    g.axis ??= pickAxis(g.dx, g.dy);
    if (g.axis) setOffset({ ...followOffset(g.axis, g.dx, g.dy), animated: false });
  };

  const onTouchEnd = () => {
    const g = gesture.current;
    gesture.current = null;
    if (!g || animating.current) return;
    const outcome = swipeOutcome(g.axis, g.dx, g.dy, { hasPrevious, hasNext });
    if (outcome === 'next') changeItem(1);
    else if (outcome === 'previous') changeItem(-1);
    else if (outcome === 'close') {
      animating.current = true;
      setOffset({ x: 0, y: window.innerHeight, animated: true });
      later(SWIPE_ANIMATION_MS, onClose);
    } else setOffset({ ...REST, animated: true });
  };

  if (!item) return null;
  const kind = mediaKind(item.file.name);
  const navSize = isSmallScreen ? 52 : 44;
  const navButton = (side: 'left' | 'right'): CSSProperties => ({
    position: 'absolute',
    top: '50%',
    [side]: 12,
    transform: 'translateY(-50%)',
    width: navSize,
    height: navSize,
    borderRadius: '50%',
    border: 'none',
    background: 'rgba(0,0,0,0.5)',
    color: '#fff',
    opacity: 0.8,
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    zIndex: 2,
  });

  return (
    <div
      ref={root}
      role="dialog"
      aria-modal="true"
      aria-label={`Preview of ${item.file.name}`}
      tabIndex={-1}
      onClick={(event) => {
        if (!isSmallScreen && event.target === event.currentTarget) onClose();
      }}
      style={{
        position: 'fixed',
        inset: 0,
        background: 'rgba(0,0,0,0.92)',
        zIndex: 200,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
      }}
    >
      <div
        style={{
          position: 'relative',
          width: isSmallScreen ? '100%' : '90%',
          height: isSmallScreen ? '100%' : '90%',
          display: 'flex',
          flexDirection: 'column',
          color: '#fff',
        }}
      >
        <div
          className="preview-header"
          style={{
            display: 'flex',
            alignItems: 'center',
            gap: 12,
            padding: isSmallScreen ? 'calc(env(safe-area-inset-top) + 10px) 12px 10px' : '10px 12px',
          }}
        >
          <div style={{ flex: 1, minWidth: 0 }}>
            <div style={{ overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap', fontWeight: 600 }}>{item.file.name}</div>
            {count > 1 && <div style={{ fontSize: 12, opacity: 0.8 }}>{`${index + 1} of ${count}`}</div>}
          </div>
          <button
            type="button"
            className="preview-close-btn"
            aria-label="Close"
            onClick={onClose}
            style={{ display: 'flex', alignItems: 'center', gap: 6, background: 'transparent', border: 'none', color: '#fff' }}
          >
            <CircleX size={isSmallScreen ? 26 : 22} />
            {isSmallScreen && 'Close'}
          </button>
        </div>
        <div
          data-testid="lightbox-media"
          onTouchStart={onTouchStart}
          onTouchMove={onTouchMove}
          onTouchEnd={onTouchEnd}
          style={{
            position: 'relative',
            flex: 1,
            minHeight: 0,
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
            transform: `translate(${offset.x}px, ${offset.y}px)`,
            transition: offset.animated ? `transform ${SWIPE_ANIMATION_MS}ms ${SWIPE_EASING}` : 'none',
          }}
        >
          {loading ? (
            <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 8 }}>
              <LoaderCircle className="preview-spinner" size={36} />
              <span>Loading preview...</span>
            </div>
          ) : error ? (
            <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 6, textAlign: 'center' }}>
              <TriangleAlert size={36} color="#fbbf24" />
              <span>Preview unavailable</span>
              <small style={{ maxWidth: 280, opacity: 0.8 }}>{error}</small>
            </div>
          ) : source && kind === 'image' ? (
            <img src={source} alt={item.file.name} style={{ maxWidth: '100%', maxHeight: '100%', objectFit: 'contain' }} />
          ) : source && kind === 'video' ? (
            <video src={source} controls autoPlay playsInline style={{ maxWidth: '100%', maxHeight: '100%' }} />
          ) : null}
        </div>
        {hasPrevious && (
          <button type="button" className="preview-nav-btn" aria-label="Previous" onClick={() => setIndex(index - 1)} style={navButton('left')}>
            <ChevronLeft size={28} />
          </button>
        )}
        {hasNext && (
          <button type="button" className="preview-nav-btn" aria-label="Next" onClick={() => setIndex(index + 1)} style={navButton('right')}>
            <ChevronRight size={28} />
          </button>
        )}
      </div>
    </div>
  );
}
