// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => {
  const handlers = new Map<string, (args: Record<string, unknown>) => unknown>();
  const events = new Map<string, (e: { payload: unknown }) => void>();
  return {
    handlers,
    events,
    invoke: vi.fn(async (cmd: string, args: Record<string, unknown> = {}) => {
      const handler = handlers.get(cmd);
      if (!handler) throw `no handler for ${cmd}`;
      return handler(args);
    }),
    listen: vi.fn(async (event: string, handler: (e: { payload: unknown }) => void) => {
      events.set(event, handler);
      return () => events.delete(event);
    }),
    fs: {
      readDir: vi.fn(async () => [{ name: 'a.jpg', isDirectory: false, isFile: true, isSymlink: false }]),
      stat: vi.fn(async () => ({ size: 10, mtime: null })),
      rename: vi.fn(async () => {}),
      remove: vi.fn(async () => {}),
      mkdir: vi.fn(async () => {}),
    },
    path: {
      homeDir: async () => '/home/ana',
      desktopDir: async () => '/home/ana/Desktop',
      documentDir: async () => '/home/ana/Documents',
      downloadDir: async () => '/home/ana/Downloads',
      dirname: async (p: string) => p.slice(0, p.lastIndexOf('/')) || '/',
    },
    dialog: { open: vi.fn() },
    secureStorage: { read: vi.fn(async (_account: string): Promise<string | null> => null), save: vi.fn(async () => {}) },
    osType: () => 'linux',
    firmFtpHost: () => 'ftp.firm.example',
    errorText: (e: unknown) => String(e),
    joinLocal: async (folder: string, name: string) => `${folder}/${name}`,
  };
});
vi.mock('./native', () => native);
vi.mock('../app/native', () => ({ invoke: native.invoke, listen: native.listen }));

import { DARK_THEME } from '../theme/theme';
import { transferStore } from './transferStore';
import { UploadTab } from './UploadTab';

const remoteListing = [
  { name: 'old', is_dir: true, size: 0, modified: 0 },
  { name: 'x.jpg', is_dir: false, size: 1536, modified: 0 },
];

async function startConnected() {
  native.handlers.set('is_connected', () => true);
  native.handlers.set('list_ftp_files', () => remoteListing);
  render(<UploadTab theme={DARK_THEME} conflictAction="overwrite" uploadSpeedLimit={0} downloadSpeedLimit={0} />);
  await act(async () => {});
  await act(async () => {});
  return within(screen.getByRole('region', { name: 'Remote Server' }));
}

beforeEach(() => {
  localStorage.clear();
  native.handlers.clear();
  native.events.clear();
  native.invoke.mockClear();
  for (const [cmd, answer] of [
    ['get_video_server_port', 4242],
    ['get_local_drives', []],
    ['keep_alive', null],
    ['ftp_delete', null],
    ['ftp_rename', null],
  ] as const) {
    native.handlers.set(cmd, () => answer);
  }
  transferStore.reset();
  transferStore.currentLogs = [];
  transferStore.cachedRemotePath = '/';
  transferStore.cachedRemoteFiles = [];
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const sentCount = (cmd: string) => native.invoke.mock.calls.filter(([c]) => c === cmd).length;

describe('upload screen', () => {
  it('keeps a held connection alive while a dialog is open', async () => {
    const remote = await startConnected();
    expect(remote.getByText('1.5 KB')).toBeTruthy();
    vi.useFakeTimers();
    fireEvent.click(remote.getByRole('button', { name: 'New Folder' }));
    await act(async () => {});
    expect(sentCount('keep_alive')).toBe(1);
    await act(async () => vi.advanceTimersByTime(10_000));
    expect(sentCount('keep_alive')).toBe(3);
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Cancel' }));
    await act(async () => vi.advanceTimersByTime(10_000));
    expect(sentCount('keep_alive')).toBe(3);
  });

  it('deletes nothing on the server once "logged-out" arrived', async () => {
    const remote = await startConnected();
    fireEvent.click(remote.getByRole('checkbox', { name: 'Select x.jpg' }));
    fireEvent.click(remote.getByRole('button', { name: 'Delete' }));
    expect(screen.getByText('Delete 1 item?')).toBeTruthy();
    await act(async () => native.events.get('logged-out')!({ payload: null }));
    expect(transferStore.currentLogs.at(-1)).toMatchObject({ message: 'Disconnected due to inactivity.', type: 'error' });
    fireEvent.click(within(screen.getByRole('alertdialog')).getByRole('button', { name: 'Delete' }));
    await act(async () => {});
    expect(sentCount('ftp_delete')).toBe(0);
    expect(remote.getByText('Not Connected')).toBeTruthy();
  });

  it('pasting into the folder the item came from moves nothing and empties the clipboard', async () => {
    const remote = await startConnected();
    fireEvent.click(remote.getByRole('checkbox', { name: 'Select x.jpg' }));
    fireEvent.click(remote.getByTitle('Cut (Move)'));
    expect(transferStore.currentLogs.at(-1)?.message).toBe('Cut "x.jpg". Navigate to destination and paste.');
    const logged = transferStore.currentLogs.length;
    await act(async () => fireEvent.click(remote.getByRole('button', { name: 'Paste 1 item(s)' })));
    expect(sentCount('ftp_rename')).toBe(0);
    expect(transferStore.currentLogs).toHaveLength(logged);
    expect(remote.queryByRole('button', { name: 'Paste 1 item(s)' })).toBeNull();

    // Into a subfolder it moves (the reload kept the remote selection).
    expect(remote.getByRole('checkbox', { name: 'Select x.jpg' }).getAttribute('aria-checked')).toBe('true');
    fireEvent.click(remote.getByTitle('Cut (Move)'));
    await act(async () => fireEvent.click(remote.getByRole('listitem', { name: 'old' })));
    await act(async () => fireEvent.click(remote.getByRole('button', { name: 'Paste 1 item(s)' })));
    expect(native.invoke).toHaveBeenCalledWith('ftp_rename', { oldPath: '/x.jpg', newPath: '/old/x.jpg' });
    expect(transferStore.currentLogs.at(-1)?.message).toBe('Moved 1 item(s) to /old');
  });

  type Step = (remote: ReturnType<typeof within>) => void;
  const rename = (name: string): Step[] => [
    (remote) => fireEvent.click(remote.getByTitle('Rename')),
    () => fireEvent.change(within(screen.getByRole('dialog')).getByLabelText('Name'), { target: { value: name } }),
    () => fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Rename' })),
  ];
  it.each<[string, Step[]]>([
    ['going up', [(remote) => fireEvent.click(remote.getByRole('button', { name: 'Go Up' }))]],
    ['renaming it', rename('y.jpg')],
  ])('a selected remote file that is no longer listed after %s leaves the selection', async (_, steps) => {
    transferStore.cachedRemotePath = '/shoot';
    const remote = await startConnected();
    fireEvent.click(remote.getByRole('checkbox', { name: 'Select x.jpg' }));
    expect(remote.getByRole('button', { name: 'Download (1)' })).toBeTruthy();
    native.handlers.set('list_ftp_files', () => [{ name: 'y.jpg', is_dir: false, size: 1, modified: 0 }]);
    for (const step of steps) await act(async () => step(remote));
    await act(async () => {});
    expect(remote.queryByRole('button', { name: /Download/ })).toBeNull();
    expect(remote.getByRole('button', { name: 'New Folder' })).toBeTruthy();
  });

  it('Stop rebuilds the session without first listing over the connection the cancelled transfer still holds', async () => {
    await startConnected();
    let transferHoldsConnection = true;
    native.handlers.set('cancel_upload', () => null);
    native.handlers.set('connect_ftp', () => {
      transferHoldsConnection = false;
      return 'Connected successfully';
    });
    native.handlers.set('list_ftp_files', () => {
      if (transferHoldsConnection) throw 'FTP connection is currently busy with a transfer.';
      return remoteListing;
    });
    await act(async () => {
      transferStore.isActive = true;
      transferStore.batchStatus = { active: true, totalItems: 3, currentItemIndex: 1 };
      transferStore.currentProgress = { percentage: 10, speed: '1.00 MB/s', filename: 'a.jpg' };
      transferStore.emitChange();
    });
    vi.useFakeTimers();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Stop' })));
    await act(async () => vi.advanceTimersByTime(600));
    await act(async () => {});
    const messages = transferStore.currentLogs.map((e) => e.message);
    expect(messages).toEqual(['Cancelled. Reconnecting...', 'Session restored.']);
  });

  it('auto-connects to the firm host on 4001 with explicit TLS, whatever was saved', async () => {
    localStorage.setItem('uploadTab_connection', JSON.stringify({ host: 'other.example', port: 21, username: 'ana', tlsMode: 'plain' }));
    native.secureStorage.read.mockResolvedValueOnce('pw');
    native.handlers.set('is_connected', () => false);
    native.handlers.set('connect_ftp', () => 'Connected successfully');
    native.handlers.set('list_ftp_files', () => remoteListing);
    render(<UploadTab theme={DARK_THEME} conflictAction="overwrite" uploadSpeedLimit={0} downloadSpeedLimit={0} />);
    await act(async () => {});
    await act(async () => {});
    expect(native.secureStorage.read).toHaveBeenCalledWith('ftp:ana@other.example');
    expect(native.invoke).toHaveBeenCalledWith('connect_ftp', {
      host: 'ftp.firm.example',
      port: 4001,
      username: 'ana',
      password: 'pw',
      tlsMode: 'explicit',
    });
    expect(transferStore.currentLogs.map((e) => e.message)).toEqual(['Auto-connecting...', 'Auto-connected successfully.']);
    expect(screen.getByTestId('connection-label').textContent).toBe('ftp.firm.example');
  });
});
