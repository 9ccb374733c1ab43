// The import panel's texts for sizes, time left and modification times.

const UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

/** 1536 → "1.5 KB": two decimals at most, trailing zeros dropped. */
export function formatBytes(bytes: number): string {
  if (bytes === 0) return '0 B';
  const unit = Math.min(Math.floor(Math.log(bytes) / Math.log(1024)), UNITS.length - 1);
  const value = Math.round((bytes / 1024 ** unit) * 100) / 100;
  return `${value} ${UNITS[unit]}`;
}

/** Seconds left as "42 sec" or "2m 5s"; "Calculating..." until a rate is known. */
export function formatEta(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds <= 0) return 'Calculating...';
  if (seconds < 60) return `${Math.ceil(seconds)} sec`;
  const minutes = Math.floor(seconds / 60);
  return `${minutes}m ${Math.ceil(seconds - minutes * 60)}s`;
}

/** The local date as the page formats it, then HH:MM; "--" without a time. */
export function formatModified(unixSeconds: number | null | undefined): string {
  if (!unixSeconds) return '--';
  const date = new Date(unixSeconds * 1000);
  const time = date.toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' });
  return `${date.toLocaleDateString()} ${time}`;
}

/** The bar's width in percent: never below 0.5 so a started copy shows. */
export function progressPercent(bytesCopied: number, totalBytes: number): number {
  const share = totalBytes > 0 ? (bytesCopied / totalBytes) * 100 : 0;
  return Math.max(0.5, share);
}
