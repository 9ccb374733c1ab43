// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => ({
  invoke: vi.fn(),
  fs: {
    stat: vi.fn(async () => ({ size: 100 })),
    readDir: vi.fn(async () => [] as Array<{ name: string; isDirectory: boolean }>),
  },
  dialog: { open: vi.fn<(options: unknown) => Promise<string | string[] | null>>() },
  errorText: (e: unknown) => String(e),
  joinLocal: async (folder: string, name: string) => `${folder}/${name}`,
}));
vi.mock('./native', () => native);
vi.mock('../app/native', () => ({ invoke: native.invoke, listen: vi.fn(() => Promise.resolve(() => {})) }));

import { stopTransfer } from '../app/TransferProgressCard';
import { downloadSelection, uploadPicked, uploadSelection } from './batch';
import { transferStore } from './transferStore';

const form = { host: 'h', port: '4001', username: 'u', password: 'p', tlsMode: 'explicit' };
const settings = { conflictAction: 'overwrite', uploadSpeedLimit: 0, downloadSpeedLimit: 0 };
const files = ['one.jpg', 'two.jpg', 'three.jpg'].map((name) => ({ name, is_dir: false, size: 100, modified: 0 }));

function upload(names = files.map((f) => f.name)) {
  return uploadSelection({ names, entries: files, localPath: '/shoot', remotePath: '/in', form, settings });
}

const messages = () => transferStore.currentLogs.map((entry) => `${entry.type}: ${entry.message}`);
const sent = (command: string) => native.invoke.mock.calls.filter(([cmd]) => cmd === command).map(([, args]) => args);

/** An invoke whose `command` calls wait until the test lets each one go. */
function heldCalls(command: string) {
  const pending: Array<{ resolve: (v: unknown) => void; reject: (e: unknown) => void }> = [];
  native.invoke.mockImplementation((cmd: string) => {
    if (cmd !== command) return Promise.resolve(null);
    return new Promise((resolve, reject) => pending.push({ resolve, reject }));
  });
  return pending;
}

const settle = () => new Promise((done) => setTimeout(done, 0));

beforeEach(() => {
  native.invoke.mockReset();
  transferStore.reset();
  transferStore.currentLogs = [];
  transferStore.batchToken = null;
});

describe('upload batch', () => {
  it('counts the selection, sends each item, and goes on after a server error', async () => {
    native.invoke.mockImplementation(async (_cmd: string, args: { localPath: string }) => {
      if (args.localPath.endsWith('two.jpg')) throw 'Server rejected path: 550 denied';
    });
    const seen: Array<[number, number]> = [];
    const unsubscribe = transferStore.subscribe(() => seen.push([transferStore.totalBytes, transferStore.batchStatus.totalItems]));
    await upload(['three.jpg', 'gone.jpg', 'one.jpg', 'two.jpg']);
    unsubscribe();
    expect(seen).toContainEqual([300, 3]);
    expect(sent('upload_file_ftp').map((a) => a.localPath)).toEqual(['/shoot/three.jpg', '/shoot/one.jpg', '/shoot/two.jpg']);
    expect(sent('upload_file_ftp')[0]).toMatchObject({ remoteTarget: '/in', isDirectory: false, port: 4001, tlsMode: 'explicit' });
    expect(messages()).toEqual([
      'info: Preparing upload for 4 items...',
      'info: Starting batch: 3 files total',
      'success: Uploaded: three.jpg',
      'success: Uploaded: one.jpg',
      'error: Error uploading two.jpg: Server rejected path: 550 denied',
    ]);
    expect(transferStore.batchStatus.active).toBe(false);
  });

  it.each([
    ['the screen Stop', () => transferStore.stopBatch()],
    ['the card Stop Transfer', () => void stopTransfer()],
  ])('%s ends the batch even when the running item still succeeds', async (_name, stop) => {
    const pending = heldCalls('upload_file_ftp');
    const running = upload();
    await settle();
    expect(pending).toHaveLength(1);
    stop();
    pending[0].resolve(null);
    await running;
    expect(sent('upload_file_ftp')).toHaveLength(1);
    expect(messages().filter((m) => m.startsWith('error: Upload cancelled'))).toEqual(['error: Upload cancelled by user']);
  });

  it('a failure after Stop is the cancel, whatever its text', async () => {
    const pending = heldCalls('upload_file_ftp');
    const running = upload();
    await settle();
    transferStore.stopBatch();
    pending[0].reject('Session superseded');
    await running;
    expect(sent('upload_file_ftp')).toHaveLength(1);
    expect(messages().at(-1)).toBe('error: Upload cancelled by user');
  });

  it('a stopped batch leaves the store to a newer one', async () => {
    const pending = heldCalls('upload_file_ftp');
    const first = upload(['one.jpg']);
    await settle();
    transferStore.stopBatch();
    const second = upload(['two.jpg']);
    await settle();
    expect(transferStore.batchStatus).toEqual({ active: true, totalItems: 1, currentItemIndex: 1 });
    pending[0].reject('Upload cancelled by user');
    await first;
    expect(transferStore.batchStatus.active).toBe(true);
    expect(transferStore.currentProgress?.filename).toBe('two.jpg');
    pending[1].resolve(null);
    await second;
    expect(transferStore.batchStatus.active).toBe(false);
  });
});

describe('download batch', () => {
  const remote = [
    { name: 'a.jpg', is_dir: false, size: 10, modified: 0 },
    { name: 'b.jpg', is_dir: false, size: 20, modified: 0 },
  ];
  const download = () => downloadSelection({ names: ['a.jpg', 'b.jpg'], entries: remote, localPath: '/local', remotePath: '/', settings });

  it('logs a failure and ends at a cancel', async () => {
    native.invoke.mockRejectedValueOnce('Download cancelled by user');
    await download();
    expect(sent('ftp_download')).toEqual([{ remotePath: '/a.jpg', localTargetDir: '/local', isDir: false, speedLimitMbps: 0 }]);
    expect(messages().at(-1)).toBe('error: Error downloading a.jpg: Download cancelled by user');
  });

  it('sends nothing more once stopped', async () => {
    const pending = heldCalls('ftp_download');
    const running = download();
    await settle();
    transferStore.stopBatch();
    pending[0].resolve(null);
    await running;
    expect(sent('ftp_download')).toHaveLength(1);
    expect(messages().at(-1)).toBe('success: Downloaded: a.jpg');
  });
});

describe('picker upload', () => {
  it.each([
    ['a file', false, '/outside/clip.mov', 'clip.mov', 'info: Analyzing clip.mov...'],
    ['a folder', true, 'C:\\shoots\\Drone', 'Drone', 'info: Uploading folder: 0 files (0 KB)'],
  ])('uploads %s picked outside the panes', async (_what, directory, picked, name, line) => {
    native.dialog.open.mockResolvedValueOnce(picked);
    native.invoke.mockResolvedValue(null);
    await uploadPicked(directory, '/in', form, settings);
    expect(native.dialog.open).toHaveBeenCalledWith({ directory, multiple: false, title: 'Select Item to Upload' });
    expect(sent('upload_file_ftp')).toEqual([expect.objectContaining({ localPath: picked, isDirectory: directory, remoteTarget: '/in' })]);
    expect(messages()).toContain(line);
    expect(messages().at(-1)).toBe(`success: Uploaded: ${name}`);
  });

  it('does nothing when nothing is picked, and logs every failure as a selection error', async () => {
    native.dialog.open.mockResolvedValueOnce(null);
    await uploadPicked(false, '/in', form, settings);
    expect(messages()).toEqual([]);
    native.dialog.open.mockRejectedValueOnce('picker unavailable');
    await uploadPicked(false, '/in', form, settings);
    native.dialog.open.mockResolvedValueOnce('/outside/a.jpg');
    native.invoke.mockRejectedValueOnce('Upload cancelled by user');
    await uploadPicked(false, '/in', form, settings);
    expect(messages()).toEqual([
      'error: Selection Error: picker unavailable',
      'info: Analyzing a.jpg...',
      'error: Selection Error: Upload cancelled by user',
    ]);
    expect(transferStore.isActive).toBe(false);
  });
});
