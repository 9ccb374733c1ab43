// What the notes writers put into a booking reads back as it was typed,
// whatever mix of "&", "<", ">" and entity-like text the photographer typed.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import {
  emptyPhotogNotes,
  parsePhotogNotes,
  readProcessingInstructions,
  writePhotogNotes,
  writeProcessingInstructions,
  type PhotogNotes,
} from './bookingText';
import { BLANK_BLOCK, booking } from './fixtures';

// Markup and entity pieces, and plain text; no ":" (a label), "*" (the block's end) or line break.
const PIECES = ['&', '<', '>', ';', '&amp;', '&lt;', '&gt;', '&nbsp;', '<br>', '</b>', '<b>', '&#39;', 'amp', 'lt', 'x', ' ', '1'];
const typed = fc
  .array(fc.constantFrom(...PIECES), { minLength: 1, maxLength: 12 })
  .map((parts) => parts.join('').trim())
  .filter((text) => text !== '');

const TEXT_FIELDS = ['imagesShot', 'totalRaw', 'reviewed', 'foNotes', 'kitchen', 'livingRoom', 'utilityRoom'] as const;

describe('booking text escapes', () => {
  it('reads back every notes field as written', () => {
    fc.assert(
      fc.property(fc.record(Object.fromEntries(TEXT_FIELDS.map((key) => [key, typed])) as Record<(typeof TEXT_FIELDS)[number], fc.Arbitrary<string>>), (values) => {
        const notes: PhotogNotes = { ...emptyPhotogNotes(), ...values };
        const written = writePhotogNotes(booking(BLANK_BLOCK), notes);
        expect(written).not.toBeNull();
        const read = parsePhotogNotes(written).data;
        for (const key of TEXT_FIELDS) expect(read[key]).toBe(values[key]);
      }),
    );
  });

  it('reads back the processing instructions as written, in either writer', () => {
    fc.assert(
      fc.property(typed, fc.boolean(), (text, sorter) => {
        const description = booking(BLANK_BLOCK);
        const written = sorter
          ? writeProcessingInstructions(description, text)
          : writePhotogNotes(description, { ...emptyPhotogNotes(), processingInstructions: text });
        expect(readProcessingInstructions(written)).toBe(text);
      }),
    );
  });
});
