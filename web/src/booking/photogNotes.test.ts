import { describe, expect, it } from 'vitest';
import { emptyPhotogNotes, parsePhotogNotes, type PhotogNotes } from './bookingText';
import {
  BLANK_BLOCK,
  BOOKING_HEAD,
  FILLED_BLOCK,
  SORTER_BLOCK_AT_END,
  TERMINATORS,
  UNDERSCORE_END,
  booking,
  notes,
} from './fixtures';

const FILLED_NOTES: PhotogNotes = notes({
  imagesShot: '30',
  aerialImages: '5',
  totalRaw: '90',
  reviewed: 'Yes',
  completionTime: '14:30',
  foNotes: 'Gate code 1234',
  kitchen: '12x14',
  masterBedroom: '14x16',
  utilityRoom: '6x8',
  processingInstructions: 'Brighten the kitchen',
});

describe('parsePhotogNotes flags', () => {
  // [case, description, hasPhotogSection, hasNotes, hasPartialNotes]
  it.each<[string, string | undefined, boolean, boolean, boolean]>([
    ['no description', undefined, false, false, false],
    ['an empty description', '', false, false, false],
    ['no notes block', BOOKING_HEAD, false, false, false],
    ['a heading directly followed by its terminator', BOOKING_HEAD + 'PHOTOG ONLY_____', false, false, false],
    ['the untouched block', booking(BLANK_BLOCK), true, false, false],
    ['one field filled', booking(BLANK_BLOCK.replace('Images shot: ', 'Images shot: 30')), true, false, true],
    ['every carried field filled', booking(FILLED_BLOCK), true, true, true],
    [
      'a carried optional field left blank',
      booking(FILLED_BLOCK.replace('Aerial Images: 5', 'Aerial Images:  ')),
      true,
      false,
      true,
    ],
    ['the sorter block running to the end of the text', BOOKING_HEAD + SORTER_BLOCK_AT_END, true, false, true],
    ['a plain lower-case heading', 'photog only<br>Images shot: 3<br>_____', true, false, true],
  ])('%s', (_name, description, section, complete, partial) => {
    const result = parsePhotogNotes(description);
    expect([result.hasPhotogSection, result.hasNotes, result.hasPartialNotes]).toEqual([section, complete, partial]);
    if (!section) expect(result.data).toEqual(emptyPhotogNotes());
  });
});

describe('parsePhotogNotes labels', () => {
  it('reads a filled block with "Main" spelling, heading and markers cleaned away', () => {
    expect(parsePhotogNotes(booking(FILLED_BLOCK)).data).toEqual(FILLED_NOTES);
  });

  it('keeps the initial value of every label the block does not carry', () => {
    const data = parsePhotogNotes(booking(BLANK_BLOCK)).data;
    expect(data).toEqual(notes({ kitchen: '', livingRoom: '' }));
  });

  it.each(TERMINATORS)('ends the block at %s', (_name, terminator) => {
    expect(parsePhotogNotes(booking(FILLED_BLOCK, terminator)).data).toEqual(FILLED_NOTES);
  });

  it('reads nothing after the terminator', () => {
    const description = booking('<br>Images shot: 3<br>', UNDERSCORE_END + 'Kitchen: 9x9<br>Total raw files: 9');
    expect(parsePhotogNotes(description).data).toEqual(notes({ imagesShot: '3' }));
  });

  // Each case: what the block holds, and the fields it must yield.
  it.each<[string, string, Partial<PhotogNotes>]>([
    ['labels in any letter case', '<br>IMAGES SHOT: 4<br>main bathroom: 5x7<br>', { imagesShot: '4', masterBathroom: '5x7' }],
    ['"Master" spelling', '<br>Master Bedroom: 1<br>Master Bathroom: 2', { masterBedroom: '1', masterBathroom: '2' }],
    ['text in front of the first label', '<br>Shot by Al<br>Images shot: 4', { imagesShot: '4' }],
    ['an unknown label joining the value in front', '<br>Images shot: 4<br>Garage: 20x20<br>Total raw files: 12', { imagesShot: '4\nGarage: 20x20', totalRaw: '12' }],
    ['a label given twice', '<br>Images shot: 4<br>Images shot: 5<br>Total raw files: 9', { imagesShot: '4\nImages shot: 5' }],
    ['a value cut at the text of a later label', '<br>FO notes: ask about the Kitchen: floors<br>', { foNotes: 'ask about the', kitchen: 'floors' }],
    ['a multi-line value', '<br>FO notes: line one<br>line two<br/>line three', { foNotes: 'line one\nline two\nline three' }],
    ['"Home Measurement:" with a colon after FO notes', '<br>FO notes: ok<br>home measurement:<br> Kitchen: 1', { foNotes: 'ok', kitchen: '1' }],
    ['the update marker in any case', '<br>Utility Room: ::APPUPD:: 6x8 ::appupd::', { utilityRoom: '6x8' }],
    ['the sorter form "<b> *ProcReq"', '<br>Processing instructions: <b> *ProcReq warm tones</b><br>*', { processingInstructions: 'warm tones' }],
    ['every "*" dropped from the instructions', '<br>Processing instructions: <b>*procreq* *sky* only</b><br>*', { processingInstructions: 'sky only' }],
    ['a completion time of another form', '<br>Completion time: soon', { completionTime: 'soon' }],
    ['a completion time after midnight', '<br>Completion time: 12:05 am', { completionTime: '00:05' }],
  ])('reads %s', (_name, inside, expected) => {
    expect(parsePhotogNotes(booking(inside)).data).toMatchObject(expected);
  });

  it.each<[string, string]>([
    ['Tom &amp;lt;3', 'Tom &lt;3'],
    ['a &lt;b&gt; c', 'a <b> c'],
    ['R&amp;D &amp;amp; more', 'R&D &amp; more'],
    ['&nbsp;&quot;kept&quot;', '&nbsp;&quot;kept&quot;'],
    ['<i>tags</i> go, &lt;i&gt; stays', 'tags go, <i> stays'],
  ])('decodes %j as %j', (written, read) => {
    expect(parsePhotogNotes(booking(`<br>FO notes: ${written}<br>`)).data.foNotes).toBe(read);
  });
});
