// Media files for the previewer's browser tests, made by the test itself:
// JPEGs (ffmpeg) with an Exif block spliced in, a TIFF-structured RAW file
// whose directories point at embedded JPEGs, and a short H.264 clip.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, utimesSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function ffmpeg(args: string[]): Buffer {
  return execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', ...args], { maxBuffer: 64 << 20 });
}

/** A baseline JPEG of one colour ("0x336699"). */
export function solidJpeg(width: number, height: number, colour: string): Buffer {
  return ffmpeg(['-f', 'lavfi', '-i', `color=c=${colour}:s=${width}x${height}`, '-frames:v', '1', '-q:v', '2', '-f', 'mjpeg', '-']);
}

/** The RGB of one pixel of a JPEG file, decoded by ffmpeg. */
export function jpegPixel(file: string, x: number, y: number): { r: number; g: number; b: number; width: number } {
  const probe = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries', 'stream=width,height', '-of', 'csv=p=0', file], {
    encoding: 'utf8',
  });
  const [width] = probe.trim().split(',').map(Number);
  const rgb = ffmpeg(['-i', file, '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-']);
  const at = (y * width + x) * 3;
  return { r: rgb[at], g: rgb[at + 1], b: rgb[at + 2], width };
}

/** A 3-second 320×240 H.264 clip. */
export function shortClip(file: string): void {
  ffmpeg(['-f', 'lavfi', '-i', 'testsrc=duration=3:size=320x240:rate=25', '-pix_fmt', 'yuv420p', '-c:v', 'libx264', '-movflags', '+faststart', '-y', file]);
}

// Little-endian TIFF pieces.
function u16(v: number): Buffer {
  const b = Buffer.alloc(2);
  b.writeUInt16LE(v);
  return b;
}
function u32(v: number): Buffer {
  const b = Buffer.alloc(4);
  b.writeUInt32LE(v);
  return b;
}

interface Entry {
  tag: number;
  type: number; // 2 ASCII, 4 LONG, 5 RATIONAL
  count: number;
  value: Buffer; // inline when at most 4 bytes
}

/** An IFD at `at` with its out-of-line values after it; `next` is the next IFD's offset. */
function ifd(at: number, entries: Entry[], next = 0): Buffer {
  const sorted = [...entries].sort((a, b) => a.tag - b.tag);
  let data = at + 2 + sorted.length * 12 + 4;
  const head: Buffer[] = [u16(sorted.length)];
  const tail: Buffer[] = [];
  for (const e of sorted) {
    head.push(u16(e.tag), u16(e.type), u32(e.count));
    if (e.value.length <= 4) head.push(Buffer.concat([e.value, Buffer.alloc(4 - e.value.length)]));
    else {
      head.push(u32(data));
      const padded = e.value.length % 2 ? Buffer.concat([e.value, Buffer.alloc(1)]) : e.value;
      tail.push(padded);
      data += padded.length;
    }
  }
  head.push(u32(next));
  return Buffer.concat([...head, ...tail]);
}

function ifdLength(entries: Entry[]): number {
  return ifd(0, entries).length;
}

const long = (tag: number, v: number): Entry => ({ tag, type: 4, count: 1, value: u32(v) });

/** A JPEG with an Exif block holding ExposureTime (num/den s) and DateTimeOriginal ("2025:03:07 10:00:00"). */
export function jpegWithExif(jpeg: Buffer, exposure: [number, number], taken: string): Buffer {
  const exif: Entry[] = [
    { tag: 0x829a, type: 5, count: 1, value: Buffer.concat([u32(exposure[0]), u32(exposure[1])]) },
    { tag: 0x9003, type: 2, count: taken.length + 1, value: Buffer.from(`${taken}\0`, 'latin1') },
  ];
  const ifd0Entries = [long(0x8769, 0)];
  const exifAt = 8 + ifdLength(ifd0Entries);
  const tiff = Buffer.concat([Buffer.from('II*\0', 'latin1'), u32(8), ifd(8, [long(0x8769, exifAt)]), ifd(exifAt, exif)]);
  const segment = Buffer.concat([Buffer.from([0xff, 0xe1]), Buffer.from([(tiff.length + 8) >> 8, (tiff.length + 8) & 0xff]), Buffer.from('Exif\0\0', 'latin1'), tiff]);
  return Buffer.concat([jpeg.subarray(0, 2), segment, jpeg.subarray(2)]);
}

/** A TIFF-structured RAW file: IFD0 points at the thumbnail JPEG, IFD1 at the large preview, then stand-in sensor bytes. */
export function rawWithPreviews(thumbnail: Buffer, preview: Buffer): Buffer {
  const ifd0Entries = [long(0x0201, 0), long(0x0202, 0)];
  const ifd0At = 8;
  const ifd1At = ifd0At + ifdLength(ifd0Entries);
  const thumbAt = ifd1At + ifdLength(ifd0Entries);
  const previewAt = thumbAt + thumbnail.length + (thumbnail.length % 2);
  const ifd0 = ifd(ifd0At, [long(0x0201, thumbAt), long(0x0202, thumbnail.length)], ifd1At);
  const ifd1 = ifd(ifd1At, [long(0x0201, previewAt), long(0x0202, preview.length)]);
  return Buffer.concat([
    Buffer.from('II*\0', 'latin1'),
    u32(ifd0At),
    ifd0,
    ifd1,
    thumbnail,
    Buffer.alloc(thumbnail.length % 2),
    preview,
    Buffer.alloc(4096, 0x55),
  ]);
}

/** A fresh folder for one test's media. */
export function mediaFolder(prefix: string): string {
  return mkdtempSync(join(tmpdir(), `quell-media-${prefix}-`));
}

/** Writes a file with its modification time set (seconds since the epoch). */
export function writeMedia(file: string, bytes: Buffer, mtimeSeconds: number): void {
  writeFileSync(file, bytes);
  utimesSync(file, mtimeSeconds, mtimeSeconds);
}

/** Three exposures of one view, a second apart: 1/125, 1/30 and 1/8 s (the middle one is primary). */
export function writeBracket(folder: string, stem: string, startSeconds: number): string[] {
  const shots: Array<[string, [number, number]]> = [
    ['0x202020', [1, 125]],
    ['0x808080', [1, 30]],
    ['0xe0e0e0', [1, 8]],
  ];
  return shots.map(([colour, exposure], i) => {
    const file = join(folder, `${stem}_${i + 1}.jpg`);
    const taken = `2025:03:07 10:00:0${i}`;
    writeMedia(file, jpegWithExif(solidJpeg(1200, 900, colour), exposure, taken), startSeconds + i);
    return file;
  });
}
