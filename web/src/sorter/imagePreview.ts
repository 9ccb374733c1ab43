// Still previews from the native renderer. Pile thumbnails queue for a few
// slots, so a folder of hundreds of RAW files never floods the page's
// connections; the previewer's one high-resolution picture does not wait.
import { createLimiter } from './limiter';
import { getImagePreview } from './native';

const thumbnails = createLimiter(4);

/** The preview as a data URL; thumbnails wait for a free slot unless `signal` aborts first. */
export function loadImagePreview(path: string, highRes: boolean, signal: AbortSignal): Promise<string> {
  if (highRes) return getImagePreview(path, true);
  return thumbnails.run(() => getImagePreview(path, false), signal);
}
