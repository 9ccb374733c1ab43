// The one place where the availability manager meets the page bridge.
import * as bridge from '../bridge';
import type { DialogText } from './slots';

export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return bridge.invoke<T>(cmd, args);
}

export function showMessage(text: DialogText): Promise<void> {
  return bridge.dialog.message(text.message, { title: text.title, kind: text.kind }).then(() => undefined);
}

export function askYesNo(text: DialogText, yesLabel: string, noLabel: string): Promise<boolean> {
  return bridge.dialog.ask(text.message, { title: text.title, kind: text.kind, yesLabel, noLabel });
}

/** The operating-system type; throws when the page was given none. */
export function osType(): string {
  return bridge.os.type();
}
