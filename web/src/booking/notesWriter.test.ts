import { describe, expect, it, vi } from 'vitest';
import {
  NOTES_BLOCK_NOT_FOUND,
  buildPhotogBlock,
  parsePhotogNotes,
  savePhotogNotes,
  writePhotogNotes,
  type Invoke,
  type PhotogNotes,
} from './bookingText';
import {
  BLANK_BLOCK,
  BOOKING_HEAD,
  FILLED_BLOCK,
  FULL_NOTES,
  NOTES_HEADING,
  SERVICES,
  SORTER_BLOCK_AT_END,
  TERMINATORS,
  booking,
  bookingEvent,
  fakeCalendar,
  notes,
} from './fixtures';

/** The text a save rejected with: a command's plain text or an error's message. */
function reasonOf(save: Promise<unknown>): Promise<string> {
  return save.then(
    () => {
      throw new Error('the save resolved');
    },
    (e: unknown) => (e instanceof Error ? e.message : String(e)),
  );
}

describe('buildPhotogBlock', () => {
  it('writes every field in order, values escaped and "$" patterns as typed', () => {
    expect(buildPhotogBlock(FULL_NOTES)).toBe(
      '<b>PHOTOG ONLY</b><br><br>' +
        'Images shot: 36<br><br>Amenities: Pool &amp; spa<br><br>Aerial Images: 5<br><br>Video Clips: 12<br><br>' +
        'Total raw files: 108<br><br>Reviewed on site: No, refused<br><br>Completion time: 2:05 PM<br><br>' +
        'FO notes: Agent paid $&amp; and $1 &lt;cash&gt;\nsecond line<br><br>' +
        '<b>Home Measurement</b><br><br><br>' +
        ' Kitchen: 12x14<br><br>Living Room: 16x20<br><br>Dining Room: 10x12<br><br>Master Bedroom: 14x16<br><br>' +
        'Master Bathroom: 8x10<br><br>Other Bedrooms: 10x10, 11x12<br><br>Utility Room: 6x8<br><br>' +
        'Processing instructions: <b>*ProcReq Use "a &lt; b" &amp; keep &amp;amp; as typed</b><br>*',
    );
  });

  it('writes the always-written lines empty, and no optional line or heading, for a sparse block', () => {
    const read = parsePhotogNotes(booking('<br><br>Images shot: 30<br><br>Processing instructions: <b>*ProcReq  Sky </b><br>*')).data;
    expect(buildPhotogBlock(read)).toBe(
      '<b>PHOTOG ONLY</b><br><br>Images shot: 30<br><br>Total raw files: <br><br>Reviewed on site: <br><br>' +
        'Completion time: <br><br>FO notes: <br><br>Processing instructions: <b>*ProcReq Sky</b><br>*',
    );
  });

  it('writes "Main" rooms back as "Master" and keeps untrimmed values', () => {
    const block = buildPhotogBlock(notes({ masterBathroom: ' 8x10 ', foNotes: 'a\n' }));
    expect(block).toContain('Master Bathroom:  8x10 <br><br>');
    expect(block).toContain('FO notes: a\n<br><br>');
  });
});

describe('writePhotogNotes', () => {
  it.each(TERMINATORS)('keeps everything outside a block ended by %s byte for byte', (_name, terminator) => {
    const written = writePhotogNotes(booking(FILLED_BLOCK, terminator), FULL_NOTES);
    expect(written).toBe(BOOKING_HEAD + buildPhotogBlock(FULL_NOTES) + terminator);
  });

  it('finds the heading in any letter case', () => {
    const written = writePhotogNotes(BOOKING_HEAD + '<B>Photog Only</B>' + BLANK_BLOCK, FULL_NOTES);
    expect(written).toBe(BOOKING_HEAD + buildPhotogBlock(FULL_NOTES));
  });

  it.each([
    ['no heading at all', BOOKING_HEAD],
    ['a heading without bold tags', BOOKING_HEAD + 'PHOTOG ONLY<br>Images shot: 3'],
  ])('gives null for %s', (_name, description) => {
    expect(writePhotogNotes(description, FULL_NOTES)).toBeNull();
  });

  const roundTrips: Array<[string, PhotogNotes]> = [
    ['every field', FULL_NOTES],
    ['only the always-written fields', notes({ imagesShot: '25', completionTime: '00:30', reviewed: 'Yes' })],
    ['noon and entity-like text', notes({ completionTime: '12:00', foNotes: '&lt; is not < and &amp;amp;' })],
    ['rooms without a kitchen', notes({ otherBedrooms: '3 @ 10x10', utilityRoom: '5x5' })],
    ['empty optional fields', notes({ amenities: '', videoClips: '' })],
    ['dollar patterns', notes({ foNotes: "$& $1 $$ $' $`", processingInstructions: '$& off' })],
  ];

  it.each(roundTrips)('reads back %s as written', (_name, record) => {
    const written = writePhotogNotes(booking(FILLED_BLOCK), record);
    expect(parsePhotogNotes(written).data).toEqual(record);
  });

  it('reads back trimmed values', () => {
    const written = writePhotogNotes(booking(BLANK_BLOCK), notes({ imagesShot: '  30 ', foNotes: '\nok\n' }));
    expect(parsePhotogNotes(written).data).toMatchObject({ imagesShot: '30', foNotes: 'ok' });
  });
});

describe('savePhotogNotes', () => {
  it('writes into the event as the calendar holds it now, then refreshes', async () => {
    const stale = bookingEvent();
    // The booking system changed the services after the page loaded the event.
    const edited = stale.description.replace('Full Shoot: 25', 'Full Shoot: 36');
    const calendar = fakeCalendar([{ ...stale, description: edited }]);
    const refresh = vi.fn(async () => {
      expect(calendar.writes()).toHaveLength(1);
    });

    const saved = await savePhotogNotes(stale, FULL_NOTES, refresh, calendar.invoke);

    expect(saved).toBe(writePhotogNotes(edited, FULL_NOTES));
    expect(saved).toContain('Full Shoot: 36');
    expect(calendar.calls).toEqual([
      { cmd: 'fetch_calendar_json', args: { start: '2025-02-28', end: '2025-03-02' } },
      { cmd: 'update_event_description', args: { eventId: 'evt-1', newDescription: saved } },
    ]);
    expect(calendar.stored[0]?.description).toBe(saved);
    expect(refresh).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['2025-03-01', '2025-02-28', '2025-03-02'],
    ['2024-03-01', '2024-02-29', '2024-03-02'],
    ['2024-12-31', '2024-12-30', '2025-01-01'],
    ['2025-01-01', '2024-12-31', '2025-01-02'],
  ])('fetches the day before to the day after %s', async (date, start, end) => {
    const calendar = fakeCalendar([bookingEvent({ date })]);
    await savePhotogNotes(bookingEvent({ date }), FULL_NOTES, () => undefined, calendar.invoke);
    expect(calendar.calls[0]).toEqual({ cmd: 'fetch_calendar_json', args: { start, end } });
  });

  it('saves a block that runs to the end of the text, as the sorter writes it', async () => {
    const event = bookingEvent({ description: BOOKING_HEAD + SORTER_BLOCK_AT_END });
    const calendar = fakeCalendar([event]);
    const saved = await savePhotogNotes(event, FULL_NOTES, () => undefined, calendar.invoke);
    expect(saved).toBe(BOOKING_HEAD + '<br><br>' + buildPhotogBlock(FULL_NOTES));
    expect(parsePhotogNotes(saved).data).toEqual(FULL_NOTES);
  });

  const other = bookingEvent({ id: 'evt-2', date: '2025-03-02' });
  it.each<[string, ReturnType<typeof fakeCalendar>, string | RegExp]>([
    ['the re-read fails', fakeCalendar([bookingEvent()], { fetch: 'Google API Error: 401 token expired' }), 'Google API Error: 401 token expired'],
    ['the event is gone', fakeCalendar([other]), /evt-1 was not found/],
    ['the event now lacks the bold heading', fakeCalendar([bookingEvent({ description: SERVICES + 'PHOTOG ONLY<br>x' })]), NOTES_BLOCK_NOT_FOUND],
    ['the event now has no description', fakeCalendar([bookingEvent({ description: '' })]), NOTES_BLOCK_NOT_FOUND],
  ])('rejects without writing when %s', async (_name, calendar, reason) => {
    const refresh = vi.fn();
    expect(await reasonOf(savePhotogNotes(bookingEvent(), FULL_NOTES, refresh, calendar.invoke))).toMatch(reason);
    expect(calendar.writes()).toEqual([]);
    expect(refresh).not.toHaveBeenCalled();
  });

  it.each<[string, unknown]>([
    ['not JSON', 'Google API Error'],
    ['not a list', '{"id":"evt-1"}'],
  ])('rejects without writing when the answer is %s', async (_name, answer) => {
    const calls: string[] = [];
    const invoke = (async (cmd: string) => {
      calls.push(cmd);
      return answer;
    }) as Invoke;
    await expect(savePhotogNotes(bookingEvent(), FULL_NOTES, () => undefined, invoke)).rejects.toThrow();
    expect(calls).toEqual(['fetch_calendar_json']);
  });

  it('rejects an event whose date cannot be read, before any command', async () => {
    const calendar = fakeCalendar([bookingEvent({ date: '2025-02-30' })]);
    await expect(savePhotogNotes(bookingEvent({ date: '2025-02-30' }), FULL_NOTES, () => undefined, calendar.invoke)).rejects.toThrow(
      '2025-02-30',
    );
    expect(calendar.calls).toEqual([]);
  });

  it('rejects with the command text and does not refresh when the write fails', async () => {
    const calendar = fakeCalendar([bookingEvent()], { update: 'Failed to update event description: quota' });
    const refresh = vi.fn();
    await expect(savePhotogNotes(bookingEvent(), FULL_NOTES, refresh, calendar.invoke)).rejects.toBe(
      'Failed to update event description: quota',
    );
    expect(refresh).not.toHaveBeenCalled();
    expect(calendar.stored[0]?.description).toBe(bookingEvent().description);
  });

  it('rejects when the refresh rejects', async () => {
    const calendar = fakeCalendar([bookingEvent()]);
    const refresh = () => Promise.reject('Google API Error: offline');
    await expect(savePhotogNotes(bookingEvent(), FULL_NOTES, refresh, calendar.invoke)).rejects.toBe('Google API Error: offline');
  });

  it('writes the heading it found without touching a second notes heading further on', async () => {
    const description = booking(BLANK_BLOCK) + NOTES_HEADING + 'archived';
    const calendar = fakeCalendar([bookingEvent({ description })]);
    const saved = await savePhotogNotes(bookingEvent(), FULL_NOTES, () => undefined, calendar.invoke);
    expect(saved.endsWith('______________<br>' + NOTES_HEADING + 'archived')).toBe(true);
  });
});
