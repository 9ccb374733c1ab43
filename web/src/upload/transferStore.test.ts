// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => ({
  listen: vi.fn((_event: string, _handler: (e: { payload: unknown }) => void) => Promise.resolve(() => {})),
}));
vi.mock('../app/native', () => native);

type Store = typeof import('./transferStore');

/** A fresh page: the module reads its log from local storage when it loads. */
async function loadPage(): Promise<Store> {
  vi.resetModules();
  return import('./transferStore');
}

beforeEach(() => {
  localStorage.clear();
  native.listen.mockClear();
});

describe('progress events', () => {
  it('weights the overall percentage by file size and counts the file in transfer', async () => {
    const { transferStore, applyProgress } = await loadPage();
    transferStore.batchStatus = { active: true, totalItems: 2, currentItemIndex: 1 };
    transferStore.activeBatchSizes = { 'a.jpg': 100, 'b.jpg': 300 };
    transferStore.totalBytes = 400;
    const seen: Array<[number, number]> = [];
    transferStore.subscribe(() => seen.push([transferStore.currentGlobalPercent, transferStore.batchStatus.currentItemIndex]));
    for (const [filename, percentage] of [
      ['/shoot/a.jpg', 50],
      ['/shoot/a.jpg', 100],
      ['/shoot/b.jpg', 10],
      ['/shoot/b.jpg', 100],
    ] as const) {
      applyProgress({ filename, percentage, speed: '1.0 MB/s' });
    }
    expect(seen).toEqual([
      [12.5, 1],
      [25, 1],
      [32.5, 2],
      [100, 2],
    ]);
    expect(transferStore.isActive).toBe(true);
    expect(transferStore.currentProgress).toEqual({ filename: '/shoot/b.jpg', percentage: 100, speed: '1.0 MB/s' });
  });

  it('follows the file percentage without a byte total, and names are matched by their last part', async () => {
    const { transferStore, applyProgress, baseName } = await loadPage();
    applyProgress({ filename: 'C:\\shoot\\a.jpg', percentage: 40, speed: '' });
    expect(transferStore.currentGlobalPercent).toBe(40);
    applyProgress({ filename: '/other/a.jpg', percentage: 60, speed: '' });
    expect(transferStore.batchStatus.currentItemIndex).toBe(0);
    expect(baseName('C:\\shoot\\a.jpg')).toBe('a.jpg');
    expect(baseName('')).toBe('');
  });

  it('reset forgets the batch and keeps the log and the cached listing', async () => {
    const { transferStore, applyProgress } = await loadPage();
    transferStore.totalBytes = 10;
    transferStore.activeBatchSizes = { 'a.jpg': 10 };
    transferStore.cachedRemotePath = '/deliveries';
    applyProgress({ filename: 'a.jpg', percentage: 100, speed: '' });
    transferStore.log('kept');
    const listener = vi.fn();
    transferStore.subscribe(listener);
    transferStore.reset();
    expect(listener).toHaveBeenCalledTimes(1);
    expect(transferStore).toMatchObject({
      batchStatus: { active: false, totalItems: 0, currentItemIndex: 0 },
      activeBatchSizes: {},
      totalBytes: 0,
      lastFilename: '',
      currentProgress: null,
      currentGlobalPercent: 0,
      isActive: false,
      cachedRemotePath: '/deliveries',
    });
    expect(transferStore.processedFiles.size).toBe(0);
    expect(transferStore.currentLogs.map((e) => e.message)).toEqual(['kept']);
  });
});

describe('transfer log', () => {
  it('keeps the newest 999 entries in local storage and survives a reload', async () => {
    const first = await loadPage();
    for (let i = 1; i <= 1000; i++) first.transferStore.log(`line ${i}`, i === 1000 ? 'success' : 'info');
    const logs = first.transferStore.currentLogs;
    expect(logs).toHaveLength(999);
    expect(logs[0].message).toBe('line 2');
    expect(logs[998]).toMatchObject({ message: 'line 1000', type: 'success' });
    expect(logs[998].timestamp).toMatch(/\d{2}\D\d{2}\D\d{2}/);

    const reloaded = await loadPage();
    expect(reloaded.transferStore.currentLogs).toEqual(logs);
  });

  it.each([['not json'], ['{"an":"object"}']])('starts empty when the stored log is %s', async (stored) => {
    localStorage.setItem('uploadTab_logs', stored);
    const { transferStore } = await loadPage();
    expect(transferStore.currentLogs).toEqual([]);
  });

  it('unsubscribed listeners hear nothing more', async () => {
    const { transferStore } = await loadPage();
    const listener = vi.fn();
    const unsubscribe = transferStore.subscribe(listener);
    transferStore.log('one');
    unsubscribe();
    transferStore.log('two');
    expect(listener).toHaveBeenCalledTimes(1);
  });
});

describe('installTransferListeners', () => {
  it('registers the two listeners once per page and routes their payloads', async () => {
    const { installTransferListeners, transferStore } = await loadPage();
    installTransferListeners();
    installTransferListeners();
    expect(native.listen.mock.calls.map(([name]) => name)).toEqual(['upload-progress', 'upload-log']);
    const handlers = Object.fromEntries(native.listen.mock.calls.map(([name, handler]) => [name, handler])) as Record<
      string,
      (event: { event: string; payload: unknown; id: number }) => void
    >;
    handlers['upload-progress']({ event: 'upload-progress', id: 1, payload: { filename: 'x.mov', percentage: 7, speed: '2 MB/s' } });
    handlers['upload-log']({ event: 'upload-log', id: 2, payload: { message: '✅ Uploaded x.mov', log_type: 'success' } });
    expect(transferStore.currentProgress?.percentage).toBe(7);
    expect(transferStore.currentLogs.at(-1)).toMatchObject({ message: '✅ Uploaded x.mov', type: 'success' });
  });
});
