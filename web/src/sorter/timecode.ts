// Times of the video player and the trim panel.

function twoDigits(n: number): string {
  return String(n).padStart(2, '0');
}

/** Whole minutes, whole seconds and tenths, all truncated: 75.36 → "01:15.3". */
export function formatTimecode(seconds: number): string {
  const safe = Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
  // Tenths are counted first so that 0.3 (0.29999…) still reads .3.
  const tenths = Math.floor(safe * 10 + 1e-6);
  const wholeSeconds = Math.floor(tenths / 10);
  return `${twoDigits(Math.floor(wholeSeconds / 60))}:${twoDigits(wholeSeconds % 60)}.${tenths % 10}`;
}
