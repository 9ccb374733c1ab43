// The one place where the previewer and the annotation editor meet the page bridge.
import * as bridge from '../bridge';

/** A JPEG data URL of the file: 300-pixel box, or 1200 when `highRes`. */
export function getImagePreview(path: string, highRes: boolean): Promise<string> {
  return bridge.invoke<string>('get_image_preview', { path, highRes });
}

export function trimVideo(inputPath: string, startTime: number, endTime: number): Promise<unknown> {
  return bridge.invoke<unknown>('trim_video', { inputPath, startTime, endTime });
}

/** Creates or replaces the file with these bytes. */
export function writeFileBytes(path: string, bytes: Uint8Array): Promise<void> {
  return bridge.fs.writeFile(path, bytes);
}

/** The local video server's address of a file. */
export function videoStreamUrl(port: number, path: string): string {
  return `http://127.0.0.1:${port}/stream?path=${encodeURIComponent(path)}`;
}
