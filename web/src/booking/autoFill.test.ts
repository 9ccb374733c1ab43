import { describe, expect, it } from 'vitest';
import { autoFillNotes, emptyPhotogNotes, readShootCounts, type NotesDefaults, type ShootCounts } from './bookingText';
import { BOOKING_HEAD, FILLED_BLOCK, SERVICES, booking, bookingEvent, notes } from './fixtures';

const DEFAULTS: NotesDefaults = { defaultReviewed: 'Yes', defaultFONotes: 'Lockbox returned', defaultProcessing: 'Standard edit' };
const TODAY = new Date(2025, 5, 14, 8, 0);

describe('readShootCounts', () => {
  it.each<[string, string | undefined, ShootCounts]>([
    ['the fixture services', SERVICES, { photos: 25, aerials: 5 }],
    ['no counts', 'Services: Video only %', { photos: null, aerials: null }],
    ['no description', undefined, { photos: null, aerials: null }],
    ['the earliest photo keyword', 'Standard: 10<br>Full Shoot: 25', { photos: 10, aerials: null }],
    ['a keyword without digits passed over', 'Photography<br>Reshoot :: \n 8', { photos: 8, aerials: null }],
    ['any letter case, no colon', 'airbnb/lease 12<br>AERIAL PHOTOS 10', { photos: 12, aerials: 10 }],
    ['the curb-appeal bundle', 'Aerial Curb Appeal Video and Photo: 3', { photos: null, aerials: 3 }],
    ['a zero count', 'Full Shoot: 0', { photos: 0, aerials: null }],
  ])('reads %s', (_name, description, expected) => {
    expect(readShootCounts(description)).toEqual(expected);
  });
});

describe('autoFillNotes', () => {
  it('fills the empty fields of a booking with 25 photos and 5 aerials', () => {
    const event = bookingEvent({ description: 'Services: Photography: 25<br>Aerial Photos: 5<br>%', endTime: '2:30pm' });
    expect(autoFillNotes(event, emptyPhotogNotes(), DEFAULTS, TODAY)).toEqual(
      notes({
        imagesShot: '30',
        aerialImages: '5',
        totalRaw: '90',
        reviewed: 'Yes',
        completionTime: '14:00',
        foNotes: 'Lockbox returned',
        processingInstructions: 'Standard edit',
      }),
    );
  });

  it.each<[string, string]>([
    ['12:10am', '23:40'],
    ['12:30am', '00:00'],
    ['1:05am', '00:35'],
    ['12:30pm', '12:00'],
    ['12:10pm', '11:40'],
    [' 9:45PM ', '21:15'],
  ])('turns an end time of %j into a completion time of %s', (endTime, expected) => {
    expect(autoFillNotes(bookingEvent({ endTime }), emptyPhotogNotes(), DEFAULTS, TODAY).completionTime).toBe(expected);
  });

  it.each(['', '2:30 pm', '14:30', 'noon', '2:30pm CST'])('leaves the completion time alone for an end time of %j', (endTime) => {
    expect(autoFillNotes(bookingEvent({ endTime }), emptyPhotogNotes(), DEFAULTS, TODAY).completionTime).toBe('');
  });

  it('never overwrites fields that hold text, and leaves the input record unchanged', () => {
    const typed = notes({
      imagesShot: '31',
      aerialImages: '4',
      totalRaw: '100',
      reviewed: 'No',
      completionTime: '10:00',
      foNotes: 'mine',
      processingInstructions: 'mine too',
    });
    const before = structuredClone(typed);
    const event = bookingEvent({ description: booking(FILLED_BLOCK), endTime: '2:30pm' });
    expect(autoFillNotes(event, typed, DEFAULTS, TODAY)).toEqual(typed);
    expect(typed).toEqual(before);
  });

  it('fills blank and null fields alike, but never the amenities, clips or rooms', () => {
    const start = notes({ imagesShot: '  ', reviewed: null, foNotes: null, amenities: '', kitchen: '' });
    const filled = autoFillNotes(bookingEvent({ description: BOOKING_HEAD }), start, DEFAULTS, TODAY);
    expect(filled).toMatchObject({ imagesShot: '30', reviewed: 'Yes', foNotes: 'Lockbox returned', amenities: '', kitchen: '', videoClips: null });
  });

  it.each<[string, string, { imagesShot: string; totalRaw: string; aerialImages: string | null }]>([
    ['no counts', 'Services: Twilight %', { imagesShot: '', totalRaw: '', aerialImages: null }],
    ['aerials alone', 'Aerial Photos: 6', { imagesShot: '6', totalRaw: '18', aerialImages: '6' }],
    ['a zero aerial count', 'Full Shoot: 0<br>Aerial Photos: 0', { imagesShot: '', totalRaw: '', aerialImages: '0' }],
  ])('counts images for %s', (_name, description, expected) => {
    expect(autoFillNotes(bookingEvent({ description }), emptyPhotogNotes(), DEFAULTS, TODAY)).toMatchObject(expected);
  });
});
