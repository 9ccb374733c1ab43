// Whatever the calendar text holds, a shoot folder name is one folder level
// that every file system takes.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { buildShootFolderName, MAX_NAME_BYTES } from './shootFolderName';

// Address-like words, separators, control characters, dots and wide characters.
const PIECES = ['/', '\\', '.', '..', ' ', ',', '#', "'", '\u0000', '\u0007', '\t', '\n', '\u007f', '\u009b', 'St', 'Apt', '12B', '1/2', 'é', '中', '😀', 'SDR', ':', '00am'];
const text = fc.oneof(
  fc.array(fc.constantFrom(...PIECES), { maxLength: 40 }).map((parts) => parts.join('')),
  fc.string({ unit: 'binary', maxLength: 300 }),
);

const utf8Bytes = (name: string) => new TextEncoder().encode(name).length;

describe('buildShootFolderName', () => {
  it('never yields a separator, a control character, "." or "..", or more than 200 bytes', () => {
    fc.assert(
      fc.property(fc.record({ time: text, location: text, description: text, summary: text }), (event) => {
        const name = buildShootFolderName(event);
        expect(name).not.toMatch(/[/\\\u0000-\u001f\u007f-\u009f]/);
        expect(['', '.', '..']).not.toContain(name);
        expect(utf8Bytes(name)).toBeLessThanOrEqual(MAX_NAME_BYTES);
      }),
      { numRuns: 500 },
    );
  });

  it('keeps the rush mark at the end of a name it had to cut', () => {
    fc.assert(
      fc.property(fc.string({ minLength: 200, maxLength: 400 }), (street) => {
        const name = buildShootFolderName({ time: '9:00am', location: `1 ${street.replace(/\s/g, 'x')}`, description: '', summary: 'SDR Lee' });
        expect(name.endsWith('_SDRush')).toBe(true);
        expect(utf8Bytes(name)).toBeLessThanOrEqual(MAX_NAME_BYTES);
      }),
    );
  });
});
