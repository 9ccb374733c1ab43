// The page's one shared record of file transfers: the running batch, the transfer
// log and the last remote listing. It outlives every screen; whoever changes a
// field directly calls emitChange afterwards.
import { listen } from '../app/native';
import { readJson, writeText } from '../session/localStore';

export interface UploadProgress {
  percentage: number;
  speed: string;
  filename: string;
}

export interface UploadLogPayload {
  message: string;
  log_type: string;
}

export interface FileEntry {
  name: string;
  is_dir: boolean;
  size: number;
  /** Epoch milliseconds; 0 when the listing gives no time. */
  modified: number;
}

export type LogType = 'info' | 'error' | 'success' | string;

export interface LogEntry {
  timestamp: string;
  message: string;
  type: LogType;
}

export interface BatchStatus {
  active: boolean;
  totalItems: number;
  currentItemIndex: number;
}

/** One batch run; Stop marks it, and its loop looks before every item. */
export interface BatchToken {
  stopped: boolean;
}

export const LOG_STORAGE_KEY = 'uploadTab_logs';
export const MAX_LOG_ENTRIES = 999;

function storedLogs(): LogEntry[] {
  const parsed = readJson(LOG_STORAGE_KEY);
  return Array.isArray(parsed) ? (parsed as LogEntry[]) : [];
}

/** The part after the last "/" or "\"; "" for an empty or missing path. */
export function baseName(path: string | null | undefined): string {
  if (!path) return '';
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return path.slice(cut + 1);
}

function timeOfDay(): string {
  return new Date().toLocaleTimeString([], { hour: '2-digit', minute: '2-digit', second: '2-digit' });
}

type Listener = () => void;

export const transferStore = {
  batchStatus: { active: false, totalItems: 0, currentItemIndex: 0 } as BatchStatus,
  cachedRemotePath: '/',
  cachedRemoteFiles: [] as FileEntry[],
  currentLogs: storedLogs(),
  activeBatchSizes: {} as Record<string, number>,
  processedFiles: new Set<string>(),
  totalBytes: 0,
  lastFilename: '',
  currentProgress: null as UploadProgress | null,
  currentGlobalPercent: 0,
  isActive: false,
  listeners: new Set<Listener>(),
  /** The batch started last; a newer batch replaces it, `reset` keeps it. */
  batchToken: null as BatchToken | null,

  subscribe(listener: Listener): () => void {
    transferStore.listeners.add(listener);
    return () => {
      transferStore.listeners.delete(listener);
    };
  },

  emitChange(): void {
    for (const listener of Array.from(transferStore.listeners)) listener();
  },

  log(message: string, type: LogType = 'info'): LogEntry {
    const entry: LogEntry = { timestamp: timeOfDay(), message, type };
    const logs = transferStore.currentLogs;
    logs.push(entry);
    if (logs.length > MAX_LOG_ENTRIES) logs.splice(0, logs.length - MAX_LOG_ENTRIES);
    writeText(LOG_STORAGE_KEY, JSON.stringify(logs));
    transferStore.emitChange();
    return entry;
  },

  /** A fresh token for a batch that starts now. */
  startBatch(): BatchToken {
    const token: BatchToken = { stopped: false };
    transferStore.batchToken = token;
    return token;
  },

  /** Marks the running batch stopped: its loop sends no further item. */
  stopBatch(): void {
    if (transferStore.batchToken) transferStore.batchToken.stopped = true;
  },

  /** Whether `token` still names the batch started last. */
  isCurrentBatch(token: BatchToken): boolean {
    return transferStore.batchToken === token;
  },

  reset(): void {
    transferStore.batchStatus = { active: false, totalItems: 0, currentItemIndex: 0 };
    transferStore.activeBatchSizes = {};
    transferStore.processedFiles = new Set();
    transferStore.totalBytes = 0;
    transferStore.lastFilename = '';
    transferStore.currentProgress = null;
    transferStore.currentGlobalPercent = 0;
    transferStore.isActive = false;
    transferStore.emitChange();
  },
};

/** One "upload-progress" report applied to the store. */
export function applyProgress(progress: UploadProgress): void {
  const store = transferStore;
  store.currentProgress = progress;
  store.isActive = true;
  const current = baseName(progress.filename);
  const previous = baseName(store.lastFilename);
  if (previous !== '' && current !== previous) {
    // The transfer moved on to the next file.
    store.processedFiles.add(previous);
    store.batchStatus = { ...store.batchStatus, currentItemIndex: store.processedFiles.size + 1 };
  }
  store.lastFilename = progress.filename;
  if (progress.percentage >= 100) store.processedFiles.add(current);
  if (store.totalBytes > 0) {
    let done = 0;
    for (const name of store.processedFiles) done += store.activeBatchSizes[name] ?? 0;
    const part = store.processedFiles.has(current) ? 0 : (progress.percentage / 100) * (store.activeBatchSizes[current] ?? 0);
    store.currentGlobalPercent = Math.min(100, Math.max(0, ((done + part) / store.totalBytes) * 100));
  } else {
    store.currentGlobalPercent = progress.percentage;
  }
  store.emitChange();
}

let listenersInstalled = false;

/** Connects the native transfer events to the store, once per page load. */
export function installTransferListeners(): void {
  if (listenersInstalled) return;
  listenersInstalled = true;
  void listen<UploadProgress>('upload-progress', (event) => applyProgress(event.payload));
  void listen<UploadLogPayload>('upload-log', (event) => {
    transferStore.log(event.payload.message, event.payload.log_type);
  });
}
