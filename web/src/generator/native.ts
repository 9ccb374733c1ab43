// The one place where the folder generator meets the page bridge.
import * as bridge from '../bridge';

export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return bridge.invoke<T>(cmd, args);
}

export function joinPath(first: string, second: string): Promise<string> {
  return bridge.path.join(first, second);
}

export function pickFolder(): Promise<string | string[] | null> {
  return bridge.dialog.open({ directory: true });
}

export function openPath(path: string): Promise<void> {
  return bridge.opener.openPath(path);
}

/** The operating-system type; throws when the page was given none. */
export function osType(): string {
  return bridge.os.type();
}
