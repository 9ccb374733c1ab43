import type { CalendarEventSummary } from '../booking/bookingText';
import { STREET_SUFFIXES } from './streetSuffixes';

const UNIT_KEYWORDS = new Set(['APT', 'UNIT', 'SUITE', 'RD', 'ROAD', 'ST', 'STE', 'STREET', 'BUILDING', 'BLDG']);
const NAME_SUFFIXES = new Set(['JR', 'SR', 'II', 'III', 'IV', 'V']);
const UNKNOWN_CLIENT = 'UnknownClient';
const RUSH_MARK = '_SDRush';
/** Room for the day number and the aerial and video marks within a file name's 255 bytes. */
export const MAX_NAME_BYTES = 200;

// "Name:" value on one line, then a line-break tag and "Company:", after the client profile heading.
const CLIENT_NAME = /Client Profile:[\s\S]*?Name:[^\S\r\n]*([^\r\n]*?)\s*<br[^>]*>\s*Company:/i;

export type ShootFolderSource = Pick<CalendarEventSummary, 'time' | 'location' | 'description' | 'summary'>;

// Calendar text must never add a folder level or an unprintable byte to the name.
const SEPARATORS = /[/\\]/g;
const CONTROL_CHARACTERS = /[\u0000-\u001f\u007f-\u009f]/g;

function cleanToken(token: string): string {
  return token.replace(SEPARATORS, '-').replace(CONTROL_CHARACTERS, '');
}

function timePart(time: string): string {
  return cleanToken(time ?? '').replace(':', '').toLowerCase().replace('00am', 'am').replace('00pm', 'pm');
}

function takesUnit(next: string): boolean {
  return /[0-9]/.test(next) || next.startsWith('#') || /^[A-Za-z]$/.test(next);
}

function addressPart(location: string): string {
  const firstPart = (location ?? '').replace(/[.']/g, '').split(',')[0].trim();
  const tokens = firstPart === '' ? [] : firstPart.split(/\s+/).map(cleanToken);
  const house = tokens[0] ?? '';
  let unit: string | null = null;
  const street: string[] = [];
  for (let i = 1; i < tokens.length; i++) {
    const token = tokens[i];
    const next = tokens[i + 1];
    if (UNIT_KEYWORDS.has(token.toUpperCase()) && next !== undefined) {
      if (takesUnit(next)) {
        unit = next;
        i++;
      } else {
        street.push(token);
      }
    } else if (token.startsWith('#')) {
      unit = token.slice(1);
    } else {
      street.push(token);
    }
  }
  if (street.length > 0 && STREET_SUFFIXES.has(street[street.length - 1].toUpperCase())) street.pop();
  const base = `${house}_${street.join('')}`;
  return unit ? `${base}_${unit}` : base;
}

function letterWords(text: string): string[] {
  return text
    .trim()
    .split(/\s+/)
    .map((word) => word.replace(/[^A-Za-z]/g, ''))
    .filter((word) => word !== '' && !NAME_SUFFIXES.has(word.toUpperCase()));
}

function clientPart(description: string, summary: string): string {
  const match = description ? CLIENT_NAME.exec(description) : null;
  if (match) {
    const words = letterWords(match[1]);
    if (words.length === 1) return words[0];
    if (words.length >= 2) return words[0] + words[words.length - 1];
  }
  const fromSummary = letterWords(summary ?? '')
    .filter((word) => word.length >= 2)
    .slice(0, 2)
    .join('');
  return fromSummary || UNKNOWN_CLIENT;
}

const utf8 = new TextEncoder();

/** The longest start of `text` within `maxBytes` of UTF-8, cut between characters. */
function cutToBytes(text: string, maxBytes: number): string {
  if (utf8.encode(text).length <= maxBytes) return text;
  let kept = '';
  let bytes = 0;
  for (const character of text) {
    bytes += utf8.encode(character).length;
    if (bytes > maxBytes) break;
    kept += character;
  }
  return kept;
}

/** The shoot folder name of a booking: time, house number, street, unit, client and the rush mark. */
export function buildShootFolderName(event: ShootFolderSource): string {
  const name = `${timePart(event.time)}_${addressPart(event.location)}_${clientPart(event.description ?? '', event.summary ?? '')}`;
  const rush = /SDR/i.test((event.summary ?? '').trim()) ? RUSH_MARK : '';
  return cutToBytes(name, MAX_NAME_BYTES - rush.length) + rush;
}
