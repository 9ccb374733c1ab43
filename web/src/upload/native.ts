// The one place where the upload screen meets the page bridge.
import * as bridge from '../bridge';

export type { DirEntry, FileInfo } from '../bridge';

export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return bridge.invoke<T>(cmd, args);
}

export function listen<T>(event: string, handler: (e: { payload: T }) => void): Promise<() => void | Promise<void>> {
  return bridge.listen<T>(event, handler);
}

export const { fs, path, dialog, secureStorage } = bridge;

export function osType(): string {
  return bridge.os.type();
}

/** The firm's FTP host from the deployment ("" when the deployment names none). */
export function firmFtpHost(): string {
  const value = (bridge.deployment() as Record<string, unknown>).ftp_host;
  return typeof value === 'string' ? value : '';
}

/** The text of a rejection: commands reject with plain text, plug-ins may use an Error. */
export function errorText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  return typeof failure === 'string' ? failure : String(failure);
}

/** `folder` joined with `name`, or folder + "/" + name when the join fails. */
export async function joinLocal(folder: string, name: string): Promise<string> {
  try {
    return await bridge.path.join(folder, name);
  } catch {
    return `${folder}/${name}`;
  }
}
