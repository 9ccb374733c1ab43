// Save of the annotation editor: the strokes burned into a JPEG copy of the
// preview image, written beside the source.
import { annotatedPath, fitContain } from './annotationGeometry';
import { drawStrokes } from './annotationDrawing';
import type { Stroke } from './annotationStrokes';
import { writeFileBytes } from './previewNative';

function decodeDataUrl(dataUrl: string): Uint8Array {
  const text = atob(dataUrl.slice(dataUrl.indexOf(',') + 1));
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
  return bytes;
}

function loadPicture(bytes: Uint8Array): Promise<HTMLImageElement> {
  const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: 'image/jpeg' }));
  return new Promise<HTMLImageElement>((resolve, reject) => {
    const picture = new Image();
    picture.onload = () => resolve(picture);
    picture.onerror = () => reject(new Error('The preview could not be decoded as a JPEG picture'));
    picture.src = url;
  }).finally(() => URL.revokeObjectURL(url));
}

function encodeJpeg(canvas: HTMLCanvasElement): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    canvas.toBlob(
      (blob) => {
        if (!blob) return reject(new Error('toBlob failed'));
        blob.arrayBuffer().then((buffer) => resolve(new Uint8Array(buffer)), reject);
      },
      'image/jpeg',
      0.95,
    );
  });
}

/**
 * Burns `strokes` into the preview `dataUrl` at the picture's size, with the
 * thickness they have on the on-screen canvas, and writes the JPEG as
 * "<stem>_annotated.jpg" beside `filePath`. Answers the written path.
 */
export async function saveAnnotatedCopy(
  filePath: string,
  dataUrl: string | null,
  strokes: readonly Stroke[],
  screen: { width: number; height: number },
): Promise<string> {
  if (!dataUrl) throw new Error('Image not loaded');
  const picture = await loadPicture(decodeDataUrl(dataUrl));
  const width = picture.naturalWidth;
  const height = picture.naturalHeight;
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('toBlob failed');
  ctx.fillStyle = '#000';
  ctx.fillRect(0, 0, width, height);
  ctx.drawImage(picture, 0, 0);
  const fitted = fitContain(screen.width, screen.height, width, height).w / width;
  const scale = Number.isFinite(fitted) && fitted > 0 ? fitted : 1;
  drawStrokes(canvas, strokes, null, false, true, scale);
  const bytes = await encodeJpeg(canvas);
  const target = annotatedPath(filePath);
  await writeFileBytes(target, bytes);
  return target;
}
