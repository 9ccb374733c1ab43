// A still frame of a local video for its thumbnail, taken from the video
// server's stream. The browser keeps six connections per host, which the
// player shares: at most four grabs run at once, and every element lets go
// of its stream as soon as the frame is drawn, fails or is no longer wanted.
import { createLimiter } from './limiter';

const grabs = createLimiter(4);
// A stream that never answers must not hold a slot for good.
const GRAB_TIMEOUT_MS = 15_000;

/** Pauses the element and drops its source so the connection closes. */
export function releaseVideo(video: HTMLVideoElement): void {
  video.pause();
  video.removeAttribute('src');
  video.load();
}

/** The seek target: the smaller of 2 s and a tenth of the length; 0 when the length is unknown. */
export function frameTime(duration: number): number {
  return Number.isFinite(duration) && duration > 0 ? Math.min(2, duration * 0.1) : 0;
}

function grabOnce(url: string, width: number, signal: AbortSignal): Promise<string | null> {
  return new Promise((resolve) => {
    const video = document.createElement('video');
    let settled = false;
    const finish = (frame: string | null) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      signal.removeEventListener('abort', onAbort);
      releaseVideo(video);
      resolve(frame);
    };
    const onAbort = () => finish(null);
    const timer = setTimeout(() => finish(null), GRAB_TIMEOUT_MS);
    signal.addEventListener('abort', onAbort, { once: true });
    video.muted = true;
    video.playsInline = true;
    video.preload = 'auto';
    video.crossOrigin = 'anonymous';
    video.onloadeddata = () => {
      video.currentTime = frameTime(video.duration);
    };
    video.onseeked = () => {
      if (!video.videoWidth || !video.videoHeight) return finish(null);
      try {
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = Math.round((width * video.videoHeight) / video.videoWidth);
        canvas.getContext('2d')?.drawImage(video, 0, 0, canvas.width, canvas.height);
        finish(canvas.toDataURL('image/jpeg', 0.8));
      } catch {
        finish(null);
      }
    };
    video.onerror = () => finish(null);
    video.src = url;
  });
}

/**
 * A JPEG data URL of one frame, 600 pixels wide (1,200 for high resolution),
 * or null when the video gives none (the caller falls back to a still preview).
 */
export function grabVideoFrame(url: string, highRes: boolean, signal: AbortSignal): Promise<string | null> {
  return grabs.run(() => grabOnce(url, highRes ? 1200 : 600, signal), signal);
}
