// The picture tile of a stack: a video's frame through the video server, or
// the native still preview; the pile's cards and the previewer both use it.
import { useEffect, useRef, useState } from 'react';
import { LoaderCircle } from 'lucide-react';
import type { Theme } from '../theme/theme';
import { isVideoPath } from './assetItem';
import { grabVideoFrame } from './frameGrab';
import { loadImagePreview } from './imagePreview';
import { videoStreamUrl } from './native';
import { useSeen } from './useSeen';

export interface MediaThumbnailProps {
  filePath: string;
  theme: Theme;
  highRes?: boolean;
  videoPort?: number | null;
}

function isAbort(error: unknown): boolean {
  return error instanceof DOMException && error.name === 'AbortError';
}

export function MediaThumbnail({ filePath, theme, highRes = false, videoPort = null }: MediaThumbnailProps) {
  const [picture, setPicture] = useState<string | null>(null);
  const [failed, setFailed] = useState(false);
  const tile = useRef<HTMLDivElement>(null);
  // The previewer's picture is wanted at once; pile tiles when they come into view.
  const seen = useSeen(tile, !highRes);

  useEffect(() => {
    setPicture(null);
    setFailed(false);
    if (!filePath || !seen) return undefined;
    const cancel = new AbortController();
    const still = () =>
      loadImagePreview(filePath, highRes, cancel.signal).then(
        (url) => !cancel.signal.aborted && setPicture(url),
        (error: unknown) => {
          if (cancel.signal.aborted || isAbort(error)) return;
          console.error('Thumbnail error:', error);
          setFailed(true);
        },
      );
    if (isVideoPath(filePath) && videoPort !== null && videoPort !== undefined) {
      grabVideoFrame(videoStreamUrl(videoPort, filePath), highRes, cancel.signal).then(
        (frame) => {
          if (cancel.signal.aborted) return;
          if (frame) setPicture(frame);
          else void still();
        },
        () => undefined,
      );
    } else {
      void still();
    }
    return () => cancel.abort();
  }, [filePath, highRes, videoPort, seen]);

  const box = { width: '100%', height: '100%', position: 'relative' as const, overflow: 'hidden' };
  if (failed) {
    return (
      <div ref={tile} style={{ ...box, background: theme.cardHover, display: 'flex', alignItems: 'center', justifyContent: 'center', fontSize: '2rem' }}>
        ⚠️
      </div>
    );
  }
  if (picture) {
    return (
      <div ref={tile} style={box}>
        <img
          src={picture}
          alt="Preview"
          draggable={false}
          style={{ width: '100%', height: '100%', objectFit: highRes ? 'contain' : 'cover', display: 'block' }}
        />
      </div>
    );
  }
  return (
    <div
      ref={tile}
      style={{ ...box, background: highRes ? 'transparent' : theme.cardHover, display: 'flex', alignItems: 'center', justifyContent: 'center' }}
      aria-busy="true"
    >
      {highRes && (
        <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 8, color: theme.text }}>
          <LoaderCircle className="preview-spinner" size={28} />
          <span>Loading...</span>
        </div>
      )}
    </div>
  );
}
