// Which files the previews can show, by their extension.

export const IMAGE_EXTENSIONS: ReadonlySet<string> = new Set([
  'jpg', 'jpeg', 'png', 'gif', 'webp', 'bmp', 'tif', 'tiff', 'arw', 'cr2',
  'cr3', 'nef', 'dng', 'orf', 'raf', 'rw2', 'pef', 'srw', 'x3f', 'erf',
]);

export const VIDEO_EXTENSIONS: ReadonlySet<string> = new Set(['mp4', 'mov', 'avi', 'mkv', 'webm', 'm4v']);

export type MediaKind = 'image' | 'video';

/** "image" or "video" by the lower-cased text after the last "." (the whole name without one), else null. */
export function mediaKind(name: string): MediaKind | null {
  const extension = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
  if (IMAGE_EXTENSIONS.has(extension)) return 'image';
  if (VIDEO_EXTENSIONS.has(extension)) return 'video';
  return null;
}
