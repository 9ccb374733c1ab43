import { describe, expect, it, vi } from 'vitest';
import { pluginApis, toBase64 } from './plugins';
import type { EventCallback } from './transport';

// Records every call; answers from a table by command name.
function recorder(answers: Record<string, unknown | ((args: Record<string, unknown>) => unknown)> = {}) {
  const calls: Array<[string, Record<string, unknown>]> = [];
  const listeners = new Map<string, EventCallback<unknown>>();
  const unlistened: string[] = [];
  const invoke = vi.fn(async (cmd: string, args: Record<string, unknown> = {}) => {
    calls.push([cmd, args]);
    const found = answers[cmd];
    if (found instanceof Error) throw found.message;
    return typeof found === 'function' ? found(args) : (found ?? null);
  }) as <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;
  const listen = async <T>(event: string, handler: EventCallback<T>) => {
    calls.push(['listen', { event }]);
    listeners.set(event, handler as EventCallback<unknown>);
    return async () => {
      unlistened.push(event);
      listeners.delete(event);
    };
  };
  return { calls, listeners, unlistened, calls_: { invoke, listen } };
}

describe('plug-in wrappers', () => {
  it('sends each wrapper as its plug-in command with the documented arguments', async () => {
    const r = recorder({ 'plugin:app|version': '4.2.0', 'plugin:path|resolve_directory': '/home/u' });
    const apis = pluginApis(r.calls_, () => ({ type: 'linux' }));
    await expect(apis.app.getVersion()).resolves.toBe('4.2.0');
    await apis.path.documentDir();
    await apis.path.join('/a', 'b');
    await apis.dialog.message('Saved', { title: 'Quellstone', kind: 'warning' });
    await apis.dialog.ask('Delete?', { kind: 'warning', yesLabel: 'Delete' });
    await apis.dialog.open({ directory: true, title: 'Pick' });
    await apis.opener.openUrl('https://example.net');
    await apis.opener.openPath('/home/u/Documents');
    await apis.authSession.start({ authUrl: 'https://x', callbackUrlScheme: 'hdlhelper' });
    await apis.fs.rename('/a', '/b');
    await apis.fs.remove('/a', { recursive: true });
    await apis.secureStorage.read('ftp:u@h');
    expect(r.calls).toEqual([
      ['plugin:app|version', {}],
      ['plugin:path|resolve_directory', { directory: 'document' }],
      ['plugin:path|join', { paths: ['/a', 'b'] }],
      ['plugin:dialog|message', { message: 'Saved', title: 'Quellstone', kind: 'warning', okButtonLabel: undefined }],
      [
        'plugin:dialog|ask',
        { message: 'Delete?', title: undefined, kind: 'warning', yesButtonLabel: 'Delete', noButtonLabel: undefined },
      ],
      ['plugin:dialog|open', { options: { directory: true, title: 'Pick' } }],
      ['plugin:opener|open_url', { url: 'https://example.net' }],
      ['plugin:opener|open_path', { path: '/home/u/Documents' }],
      ['plugin:auth-session|start', { authUrl: 'https://x', callbackUrlScheme: 'hdlhelper' }],
      ['plugin:fs|rename', { oldPath: '/a', newPath: '/b' }],
      ['plugin:fs|remove', { path: '/a', options: { recursive: true } }],
      ['plugin:secure-storage|read', { account: 'ftp:u@h' }],
    ]);
  });

  it('reads a store by its resource id and tells absent keys from null values', async () => {
    const stored: Record<string, unknown> = { darkMode: null };
    const r = recorder({
      'plugin:store|load': 7,
      'plugin:store|get': (args: Record<string, unknown>) => ({
        exists: (args.key as string) in stored,
        value: stored[args.key as string] ?? null,
      }),
    });
    const { store } = pluginApis(r.calls_, () => undefined);
    const settings = await store.load('.settings.dat', { autoSave: true, defaults: {} });
    expect(settings.rid).toBe(7);
    await expect(settings.get('darkMode')).resolves.toBeNull();
    await expect(settings.get('missing')).resolves.toBeUndefined();
    await settings.set('darkMode', true);
    await settings.save();
    await settings.close();
    expect(r.calls).toEqual([
      ['plugin:store|load', { path: '.settings.dat', options: { autoSave: true, defaults: {} } }],
      ['plugin:store|get', { rid: 7, key: 'darkMode' }],
      ['plugin:store|get', { rid: 7, key: 'missing' }],
      ['plugin:store|set', { rid: 7, key: 'darkMode', value: true }],
      ['plugin:store|save', { rid: 7 }],
      ['plugin:resources|close', { rid: 7 }],
    ]);
  });

  it('turns stat times into dates and sends written bytes as base64', async () => {
    const r = recorder({
      'plugin:fs|stat': { isFile: true, size: 3, mtime: 1700000000000, atime: null, birthtime: 5, mode: 420 },
    });
    const { fs } = pluginApis(r.calls_, () => undefined);
    const info = await fs.stat('/a');
    expect(info.mtime).toEqual(new Date(1700000000000));
    expect(info.atime).toBeNull();
    expect(info.birthtime).toEqual(new Date(5));
    expect(info.size).toBe(3);
    await fs.writeFile('/b', new Uint8Array([0, 255, 10, 13]));
    expect(r.calls[1]).toEqual(['plugin:fs|write_file', { path: '/b', data: 'AP8KDQ==', options: {} }]);
  });

  it.each([
    [new Uint8Array([]), ''],
    [new Uint8Array([102]), 'Zg=='],
    [new Uint8Array([102, 111, 111, 98, 97, 114]), 'Zm9vYmFy'],
    // Longer than one chunk of the encoder: 70,000 = 3 × 23,333 + 1.
    [new Uint8Array(70000).fill(65), 'QUFB'.repeat(23333) + 'QQ=='],
  ])('base64 of %#', (bytes, text) => {
    expect(toBase64(bytes)).toBe(text);
  });

  it('watches by listening first, passes the changes on and stops both', async () => {
    const r = recorder({ 'plugin:fs|watch': 12 });
    const { fs } = pluginApis(r.calls_, () => undefined);
    const seen: unknown[] = [];
    const stop = await fs.watch('/shoot', (changes) => seen.push(changes), { recursive: true });
    const [listenCall, watchCall] = r.calls;
    const event = listenCall[1].event as string;
    expect(listenCall[0]).toBe('listen');
    expect(watchCall).toEqual(['plugin:fs|watch', { paths: ['/shoot'], options: { recursive: true, delayMs: 2000 }, event }]);
    r.listeners.get(event)!({ event, id: 1, payload: { rid: 12, events: [{ kind: 'create', path: '/shoot/a.jpg' }] } });
    expect(seen).toEqual([[{ kind: 'create', path: '/shoot/a.jpg' }]]);
    await stop();
    expect(r.unlistened).toEqual([event]);
    expect(r.calls.at(-1)).toEqual(['plugin:resources|close', { rid: 12 }]);

    // Two watches never share an event name.
    await fs.watch(['/x', '/y'], () => {});
    expect(r.calls.at(-1)![1].event).not.toBe(event);
  });

  it('stops listening when the watch is refused', async () => {
    const r = recorder({ 'plugin:fs|watch': new Error('failed to watch /nope: No such file or directory (os error 2)') });
    const { fs } = pluginApis(r.calls_, () => undefined);
    await expect(fs.watch('/nope', () => {})).rejects.toBe('failed to watch /nope: No such file or directory (os error 2)');
    expect(r.unlistened).toHaveLength(1);
  });

  it('reads the operating-system type synchronously and throws without it', () => {
    const r = recorder();
    expect(pluginApis(r.calls_, () => ({ type: 'linux' })).os.type()).toBe('linux');
    for (const facts of [undefined, {}, { type: '' }, { type: 5 }]) {
      expect(() => pluginApis(r.calls_, () => facts).os.type()).toThrow(/operating-system type/);
    }
    expect(r.calls).toHaveLength(0);
  });

  it('sends a notification without waiting and reports a failure on the console', async () => {
    const r = recorder({ 'plugin:notification|notify': new Error('no notification service') });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { notification } = pluginApis(r.calls_, () => undefined);
    expect(notification.sendNotification({ title: 'Booking', body: 'Tomorrow 9:00' })).toBeUndefined();
    notification.sendNotification('Plain');
    await vi.waitFor(() => expect(error).toHaveBeenCalledTimes(2));
    expect(r.calls).toEqual([
      ['plugin:notification|notify', { options: { title: 'Booking', body: 'Tomorrow 9:00' } }],
      ['plugin:notification|notify', { options: { title: 'Plain' } }],
    ]);
    error.mockRestore();
  });
});
