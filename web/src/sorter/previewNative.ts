// What the previewer and the annotation editor send beyond the workspace's
// own commands: the trim request and the annotated copy's write.
import * as bridge from '../bridge';

export function trimVideo(inputPath: string, startTime: number, endTime: number): Promise<unknown> {
  return bridge.invoke<unknown>('trim_video', { inputPath, startTime, endTime });
}

/** Creates or replaces the file with these bytes. */
export function writeFileBytes(path: string, bytes: Uint8Array): Promise<void> {
  return bridge.fs.writeFile(path, bytes);
}
