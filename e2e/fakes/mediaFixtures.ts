// Shoot folders for the sorter's browser tests: JPEGs whose EXIF exposure
// and capture times form brackets, a TIFF-structured RAW file with an
// embedded preview, and short videos. ffmpeg draws the pictures and encodes
// the videos; the EXIF and TIFF structures are written here byte by byte.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export interface Exposure {
  /** ExposureTime as a fraction of a second, e.g. [1, 125]. */
  time: [number, number];
  /** DateTimeOriginal, "YYYY:MM:DD HH:MM:SS". */
  taken: string;
}

const scratch = mkdtempSync(join(tmpdir(), 'quell-media-'));
const drawn = new Map<string, Buffer>();

function ffmpeg(args: string[]): void {
  execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', ...args], { stdio: ['ignore', 'ignore', 'pipe'] });
}

/** A plain JPEG of one colour, 160 by 120. */
export function plainJpeg(colour = 'gray'): Buffer {
  const known = drawn.get(colour);
  if (known) return known;
  const out = join(scratch, `${colour}.jpg`);
  ffmpeg(['-f', 'lavfi', '-i', `color=c=${colour}:s=160x120`, '-frames:v', '1', out]);
  const bytes = readFileSync(out);
  drawn.set(colour, bytes);
  return bytes;
}

/** A short H.264 MP4 test picture. */
export function shortVideo(seconds = 3): Buffer {
  const key = `video-${seconds}`;
  const known = drawn.get(key);
  if (known) return known;
  const out = join(scratch, `${key}.mp4`);
  ffmpeg(['-f', 'lavfi', '-i', 'testsrc=size=320x240:rate=10', '-t', String(seconds), '-pix_fmt', 'yuv420p', '-c:v', 'libx264', '-movflags', '+faststart', out]);
  const bytes = readFileSync(out);
  drawn.set(key, bytes);
  return bytes;
}

interface Field {
  tag: number;
  type: number; // 2 ASCII, 4 LONG, 5 RATIONAL
  count: number;
  value: Buffer;
}

const u16 = (v: number) => {
  const b = Buffer.alloc(2);
  b.writeUInt16LE(v);
  return b;
};
const u32 = (v: number) => {
  const b = Buffer.alloc(4);
  b.writeUInt32LE(v);
  return b;
};
const long = (tag: number, v: number): Field => ({ tag, type: 4, count: 1, value: u32(v) });
const ascii = (tag: number, text: string): Field => {
  const value = Buffer.from(`${text}\0`, 'latin1');
  return { tag, type: 2, count: value.length, value };
};
const rational = (tag: number, [n, d]: [number, number]): Field => ({ tag, type: 5, count: 1, value: Buffer.concat([u32(n), u32(d)]) });

/** One little-endian IFD at `at`: entries, next offset 0, then the values that do not fit. */
function ifd(fields: Field[], at: number): Buffer {
  const sorted = [...fields].sort((a, b) => a.tag - b.tag);
  let data = at + 2 + sorted.length * 12 + 4;
  const entries: Buffer[] = [u16(sorted.length)];
  const values: Buffer[] = [];
  for (const f of sorted) {
    entries.push(u16(f.tag), u16(f.type), u32(f.count));
    if (f.value.length <= 4) {
      entries.push(Buffer.concat([f.value, Buffer.alloc(4 - f.value.length)]));
    } else {
      entries.push(u32(data));
      const padded = f.value.length % 2 ? Buffer.concat([f.value, Buffer.alloc(1)]) : f.value;
      values.push(padded);
      data += padded.length;
    }
  }
  return Buffer.concat([...entries, u32(0), ...values]);
}

/** A TIFF structure: IFD0 with `ifd0` fields and a pointer to an EXIF IFD with the exposure, then `tail` bytes. */
function tiff(ifd0: (tailAt: number) => Field[], exposure: Exposure, tail: Buffer = Buffer.alloc(0)): Buffer {
  const exifFields = [rational(0x829a, exposure.time), ascii(0x9003, exposure.taken)];
  // Two passes: the sizes do not depend on the offsets.
  const measure = ifd([...ifd0(0), long(0x8769, 0)], 8).length;
  const exifAt = 8 + measure + (measure % 2);
  const exif = ifd(exifFields, exifAt);
  const tailAt = exifAt + exif.length + (exif.length % 2);
  const first = ifd([...ifd0(tailAt), long(0x8769, exifAt)], 8);
  const header = Buffer.from([0x49, 0x49, 42, 0, 8, 0, 0, 0]);
  const pad = (b: Buffer) => (b.length % 2 ? Buffer.concat([b, Buffer.alloc(1)]) : b);
  return Buffer.concat([header, pad(first), pad(exif), tail]);
}

/** A JPEG with an EXIF APP1 segment holding ExposureTime and DateTimeOriginal. */
export function exifJpeg(exposure: Exposure, colour = 'gray'): Buffer {
  const jpeg = plainJpeg(colour);
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff(() => [], exposure)]);
  const app1 = Buffer.concat([Buffer.from([0xff, 0xe1]), Buffer.from([(body.length + 2) >> 8, (body.length + 2) & 0xff]), body]);
  return Buffer.concat([jpeg.subarray(0, 2), app1, jpeg.subarray(2)]);
}

/** A TIFF-structured RAW file whose IFD0 points at an embedded JPEG preview. */
export function rawFile(exposure: Exposure, colour = 'navy'): Buffer {
  const preview = plainJpeg(colour);
  return tiff((tailAt) => [long(0x00fe, 1), long(0x0201, tailAt), long(0x0202, preview.length)], exposure, preview);
}

/** Writes `files` (relative path → bytes) below a fresh folder and answers its path. */
export function shootFolder(files: Record<string, Buffer>, mtimeSeconds?: number): string {
  const root = mkdtempSync(join(tmpdir(), 'quell-shoot-'));
  for (const [relative, bytes] of Object.entries(files)) {
    const path = join(root, relative);
    mkdirSync(join(path, '..'), { recursive: true });
    writeFileSync(path, bytes);
    if (mtimeSeconds !== undefined) utimesSync(path, mtimeSeconds, mtimeSeconds);
  }
  return root;
}

/** A bracket of three exposures a second apart, as files name → bytes. */
export function bracket(names: [string, string, string], startSecond: number): Record<string, Buffer> {
  const times: Array<[number, number]> = [[1, 125], [1, 30], [1, 8]];
  const at = (s: number) => `2025:03:07 10:${String(Math.floor(s / 60)).padStart(2, '0')}:${String(s % 60).padStart(2, '0')}`;
  return Object.fromEntries(names.map((name, i) => [name, exifJpeg({ time: times[i], taken: at(startSecond + i) })]));
}

export function removeFolder(path: string): void {
  rmSync(path, { recursive: true, force: true });
}

/** The RGB of one pixel of a JPEG file and the picture's width, decoded by ffmpeg. */
export function jpegPixel(file: string, x: number, y: number): { r: number; g: number; b: number; width: number } {
  const size = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries', 'stream=width', '-of', 'csv=p=0', file], {
    encoding: 'utf8',
  });
  const width = Number(size.trim());
  const rgb = execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-i', file, '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], {
    maxBuffer: 64 << 20,
  });
  const at = (y * width + x) * 3;
  return { r: rgb[at], g: rgb[at + 1], b: rgb[at + 2], width };
}
