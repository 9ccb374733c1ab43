import { describe, expect, it } from 'vitest';
import { buildShootFolderName, type ShootFolderSource } from './shootFolderName';

const profile = (name: string) => `<b>PHOTOG ONLY</b><br>Client Profile:<br>Name: ${name}<br>Company: Acme Realty<br>`;

function event(overrides: Partial<ShootFolderSource>): ShootFolderSource {
  return { time: '9:00am', location: '', description: profile('John Smith'), summary: 'Listing', ...overrides };
}

describe('buildShootFolderName', () => {
  it.each([
    ['full booking', { location: '123 N. Main St., Springfield, TX', description: profile('John A. Smith Jr.') }, '9am_123_NMain_JohnSmith'],
    ['unit keyword takes the unit, only the last suffix drops', { location: '4500 Oak Hollow Dr Apt 12B' }, '9am_4500_OakHollow_12B_JohnSmith'],
    ['# stays after a unit keyword', { location: '12 Elm St #4' }, '9am_12_Elm_#4_JohnSmith'],
    ['bare # unit loses its #', { location: '12 Elm #4' }, '9am_12_Elm_4_JohnSmith'],
    ['single letter after a unit keyword', { location: '77 Main St N' }, '9am_77_Main_N_JohnSmith'],
    ['unit keyword before a plain word stays a street word', { location: '5 Road Runner Way' }, '9am_5_RoadRunner_JohnSmith'],
    ['a later unit replaces an earlier one', { location: '8 Birch #2 Unit 7' }, '9am_8_Birch_7_JohnSmith'],
    ['trailing unit keyword is a street word and a suffix', { location: '9 Oak St' }, '9am_9_Oak_JohnSmith'],
    ['apostrophes removed, case kept', { location: "10 O'Neil Lane" }, '9am_10_ONeil_JohnSmith'],
    ['empty location', { location: '' }, '9am___JohnSmith'],
    ['half hour', { time: '10:30am' }, '1030am___JohnSmith'],
    ['noon', { time: '12:00PM' }, '12pm___JohnSmith'],
    ['minutes 05', { time: '10:05am' }, '1005am___JohnSmith'],
    ['one-word client name', { description: profile('Cher') }, '9am___Cher'],
    ['name ignoring case, with attributes on the break', { description: 'client profile:<br>NAME:   Mary Jane Watson <br class="x"> company: X' }, '9am___MaryWatson'],
    ['a Name line that does not reach Company gives way to the next one', { description: 'Client Profile:<br>\nName: Agent\nPhone: 1<br>\nName: Ann Lee<br>\nCompany: Y' }, '9am___AnnLee'],
    ['no profile: summary words', { description: '', summary: 'Smith - SDR Twilight' }, '9am___SmithSDR_SDRush'],
    ['summary skips short words and suffixes', { description: '', summary: 'A Jr Bob x Jones Carter' }, '9am___BobJones'],
    ['summary of one-letter words and suffixes only', { description: 'no profile here', summary: 'A b III Jr' }, '9am___UnknownClient'],
    ['rush mark in any case', { summary: '  sdr rush ' }, '9am___JohnSmith_SDRush'],
    ['a fraction in the house part', { location: '123 1/2 Main St, Springfield' }, '9am_123_1-2Main_JohnSmith'],
    ['back slashes and slashes in every token', { time: '9/00am', location: '4\\5 Oak\\Elm/Ash Unit 2/B' }, '9-am_4-5_Oak-Elm-Ash_2-B_JohnSmith'],
    ['control characters removed', { location: '7\u0001 Ma\u0000in\u007f Rd #3\u0007', time: '9:00\u001bam' }, '9am_7_Main_#3_JohnSmith'],
    ['a 400-character location cut to 200 bytes', { location: `1 ${'A'.repeat(398)}` }, `9am_1_${'A'.repeat(194)}`],
    ['the cut keeps the rush mark', { location: `1 ${'A'.repeat(398)}`, summary: 'SDR' }, `9am_1_${'A'.repeat(187)}_SDRush`],
    ['the cut falls between characters', { location: `1 ${'é'.repeat(398)}` }, `9am_1_${'é'.repeat(97)}`],
  ])('%s', (_label, overrides, expected) => {
    expect(buildShootFolderName(event(overrides))).toBe(expected);
  });
});
