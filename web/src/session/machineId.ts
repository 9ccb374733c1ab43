// The device's machine id: a version-4 UUID made once and kept in local storage.
// Built from getRandomValues because randomUUID is missing from older iOS web views.
import { readText, writeText } from './localStore';

export const MACHINE_ID_KEY = 'machine_id';

type RandomFill = (bytes: Uint8Array<ArrayBuffer>) => void;

// The id also authenticates the live channel, so only the cryptographic source will do.
const defaultFill: RandomFill = (bytes) => {
  crypto.getRandomValues(bytes);
};

/** A random version-4 UUID in its canonical lower-case 36-character form. */
export function makeUuidV4(fill: RandomFill = defaultFill): string {
  const bytes = new Uint8Array(16);
  fill(bytes);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => (b < 16 ? '0' : '') + b.toString(16)).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

export function getMachineId(): string {
  const stored = readText(MACHINE_ID_KEY);
  if (stored) return stored;
  const id = makeUuidV4();
  writeText(MACHINE_ID_KEY, id);
  return id;
}

/** The stored id without making one (sign-out and settings sync only read it). */
export function storedMachineId(): string | null {
  return readText(MACHINE_ID_KEY);
}
