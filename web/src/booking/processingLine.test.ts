import { describe, expect, it } from 'vitest';
import { readProcessingInstructions, writeProcessingInstructions } from './bookingText';
import {
  BOOKING_HEAD,
  FILLED_BLOCK,
  NOTES_HEADING,
  SORTER_BLOCK_AT_END,
  TERMINATORS,
  UNDERSCORE_END,
  booking,
} from './fixtures';

/** The line as the sorter writes it. */
const line = (text: string) => `Processing instructions: <b> *ProcReq ${text}</b><br>`;
const FILLED_LINE = 'Processing instructions: <b>*ProcReq* Brighten the kitchen</b><br>';

describe('readProcessingInstructions', () => {
  it.each<[string, string | undefined, string]>([
    ['our "<b>*ProcReq*" form', booking(FILLED_BLOCK), 'Brighten the kitchen'],
    ['the sorter block running to the end of the text', BOOKING_HEAD + SORTER_BLOCK_AT_END, 'Brighten the kitchen'],
    ['no description', undefined, ''],
    ['no notes block', BOOKING_HEAD, ''],
    ['a block without the line', booking('<br>Images shot: 3<br>*'), ''],
    ['a line ended by its <br>', booking('<br>Processing instructions: <b>*ProcReq one</b><br/>two<br>*'), 'one'],
    ['a line ended by a newline', booking('<br>Processing instructions: <b>*ProcReq a\nb</b>'), 'a'],
    ['the label in any case', booking('<br>PROCESSING INSTRUCTIONS: <b>*procreq x</b>'), 'x'],
    ['entities', booking('<br>Processing instructions: <b> *ProcReq a &lt; b &amp;amp;</b><br>*'), 'a < b &amp;'],
    ['a line after the terminator', booking('<br>Images shot: 3', '_____Processing instructions: late'), ''],
  ])('reads %s', (_name, description, expected) => {
    expect(readProcessingInstructions(description)).toBe(expected);
  });
});

describe('writeProcessingInstructions', () => {
  const head = BOOKING_HEAD + NOTES_HEADING;
  it.each<[string, string, string]>([
    [
      'puts the line in front of the block\'s final "*"',
      booking('<br><br>Images shot: 30<br><br>* \n'),
      head + '<br><br>Images shot: 30<br><br>' + line('Sky') + '*' + UNDERSCORE_END,
    ],
    [
      'replaces an existing line through its <br>',
      booking(FILLED_BLOCK),
      head + FILLED_BLOCK.replace(FILLED_LINE, line('Sky')) + UNDERSCORE_END,
    ],
    [
      'replaces a line that runs to the block\'s end',
      booking('<br>Images shot: 3<br>processing instructions: old'),
      head + '<br>Images shot: 3<br>' + line('Sky') + UNDERSCORE_END,
    ],
    [
      'appends the line and "*" to a block without either',
      booking('<br><br>Images shot: 30'),
      head + '<br><br>Images shot: 30<br>' + line('Sky') + '*' + UNDERSCORE_END,
    ],
    [
      'replaces the line of a block that runs to the end of the text',
      BOOKING_HEAD + SORTER_BLOCK_AT_END,
      BOOKING_HEAD + '<br><br><b>PHOTOG ONLY</b><br><br>' + line('Sky') + '*',
    ],
    [
      'finds the heading in any letter case',
      BOOKING_HEAD + '<b>photog only</b><br>*',
      BOOKING_HEAD + '<b>photog only</b><br>' + line('Sky') + '*',
    ],
    [
      'adds a new block at the end of a booking without the heading',
      BOOKING_HEAD + 'PHOTOG ONLY (plain)',
      BOOKING_HEAD + 'PHOTOG ONLY (plain)<br><br><b>PHOTOG ONLY</b><br><br>' + line('Sky') + '*',
    ],
  ])('%s', (_name, description, expected) => {
    expect(writeProcessingInstructions(description, '  Sky ')).toBe(expected);
  });

  it.each(TERMINATORS)('keeps a terminator of %s and what follows byte for byte', (_name, terminator) => {
    expect(writeProcessingInstructions(booking(FILLED_BLOCK, terminator), 'Sky')).toBe(
      BOOKING_HEAD + NOTES_HEADING + FILLED_BLOCK.replace(FILLED_LINE, line('Sky')) + terminator,
    );
  });

  it('saves notes holding the block\'s end markers twice without leaving a fragment', () => {
    const typed = 'crop ______ PROCESSING ONLY sky';
    const once = writeProcessingInstructions(booking(FILLED_BLOCK), typed);
    expect(readProcessingInstructions(once)).toBe(typed);
    const twice = writeProcessingInstructions(once, readProcessingInstructions(once));
    expect(twice).toBe(once);
  });

  it('replaces its own line when saved again', () => {
    const once = writeProcessingInstructions(booking('<br>Images shot: 3<br>*'), 'first');
    expect(writeProcessingInstructions(once, 'second')).toBe(writeProcessingInstructions(booking('<br>Images shot: 3<br>*'), 'second'));
  });

  it.each<[string, string]>([
    ["$& $1 $$ $' $`", "$&amp; $1 $$ $' $`"],
    ['<b>bold</b> & co', '&lt;b&gt;bold&lt;/b&gt; &amp; co'],
    ['&amp;lt;', '&amp;amp;lt;'],
    ['a < b & c', 'a &lt; b &amp; c'],
    ['keep _____ this', 'keep &#95;&#95;&#95;&#95;&#95; this'],
    ['a_b ____ c', 'a_b ____ c'],
    ['then Processing Only tail', 'then Processing&#32;Only tail'],
    ['two\nlines', 'two&#10;lines'],
    ['&#95; typed', '&amp;#95; typed'],
  ])('writes %j as %j and reads it back', (typed, written) => {
    const description = writeProcessingInstructions(booking(FILLED_BLOCK), typed);
    expect(description).toContain(line(written));
    expect(readProcessingInstructions(description)).toBe(typed);
  });
});
