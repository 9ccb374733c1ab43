import { describe, expect, it, vi } from 'vitest';
import { createBridge, type BridgeHost, type SocketLike, type StartValues } from './transport';

const WINDOW_START: StartValues = {
  transport: 'window',
  key: 'launch-key',
  page: null,
  ipc: 'ipc://localhost/',
  events: null,
  deployment: { notification_server_origin: 'https://notify.test' },
};

const SERVE_START: StartValues = {
  transport: 'serve',
  key: 'launch-key',
  page: 'page-1',
  ipc: '/ipc/',
  events: '/events',
  deployment: {},
};

interface Sent {
  url: string;
  body: unknown;
  headers: Record<string, string>;
}

function answer(status: number, marker: string | null, body: string) {
  return {
    status,
    headers: { get: (name: string) => (name === 'Quell-Answer' ? marker : null) },
    text: async () => body,
  };
}

// A host whose fetch answers from `reply` and records what was sent.
function fakeHost(start: StartValues | undefined, reply: (sent: Sent) => ReturnType<typeof answer>) {
  const sent: Sent[] = [];
  const messages: Array<Record<string, unknown>> = [];
  const host: BridgeHost = {
    start,
    fetch: vi.fn(async (url: string, init: { body: string; headers: Record<string, string> }) => {
      const entry = { url, body: JSON.parse(init.body), headers: init.headers };
      sent.push(entry);
      return reply(entry);
    }),
    messageChannel: { postMessage: (text: string) => messages.push(JSON.parse(text)) },
  };
  return { host, sent, messages };
}

describe('invoke', () => {
  it('posts the name, the arguments, both callback ids and the key', async () => {
    const { host, sent } = fakeHost(WINDOW_START, () => answer(200, 'ok', '"619262"'));
    const bridge = createBridge(host);
    await expect(bridge.invoke('get_app_version')).resolves.toBe('619262');
    await bridge.invoke('plugin:event|listen', { event: 'upload-log', handler: 3 });
    expect(sent[0].url).toBe('ipc://localhost/get_app_version');
    expect(sent[0].body).toEqual({});
    expect(sent[0].headers['Quell-Invoke-Key']).toBe('launch-key');
    expect(sent[0].headers['Content-Type']).toBe('application/json');
    expect(sent[0].headers['Quell-Callback']).not.toBe(sent[0].headers['Quell-Error']);
    expect(sent[0].headers['Quell-Page']).toBeUndefined();
    expect(sent[1].url).toBe('ipc://localhost/plugin%3Aevent%7Clisten');
    expect(sent[1].body).toEqual({ event: 'upload-log', handler: 3 });
  });

  it.each([
    { status: 200, marker: 'ok', body: '[{"name":"a"}]', settles: 'resolves', value: [{ name: 'a' }] },
    { status: 200, marker: 'ok', body: 'null', settles: 'resolves', value: null },
    { status: 200, marker: 'error', body: '"Command nope not found"', settles: 'rejects', value: 'Command nope not found' },
    { status: 200, marker: 'error', body: '"CANCELLED"', settles: 'rejects', value: 'CANCELLED' },
    { status: 403, marker: null, body: 'Forbidden: the request comes from another origin\n', settles: 'rejects', value: 'Forbidden: the request comes from another origin' },
    { status: 500, marker: null, body: '', settles: 'rejects', value: 'HTTP 500' },
  ])('$marker/$status $body $settles with the plain value', async ({ status, marker, body, settles, value }) => {
    const { host } = fakeHost(SERVE_START, () => answer(status, marker, body));
    const call = createBridge(host).invoke('any');
    if (settles === 'resolves') await expect(call).resolves.toEqual(value);
    else await expect(call).rejects.toEqual(value);
  });

  it('sends the page id in serve mode', async () => {
    const { host, sent } = fakeHost(SERVE_START, () => answer(200, 'ok', 'null'));
    await createBridge(host).invoke('cancel_upload');
    expect(sent[0].url).toBe('/ipc/cancel_upload');
    expect(sent[0].headers['Quell-Page']).toBe('page-1');
  });

  it('draws fresh callback ids when a drawn one is taken', async () => {
    const ids = [5, 5, 5, 9];
    const { host, sent } = fakeHost(WINDOW_START, () => answer(200, 'ok', 'null'));
    host.randomId = () => ids.shift() ?? 1;
    await createBridge(host).invoke('cancel_import');
    expect([sent[0].headers['Quell-Callback'], sent[0].headers['Quell-Error']]).toEqual(['5', '9']);
  });

  it('switches to the script-message channel for good when the scheme fails', async () => {
    const fetch = vi.fn(async () => {
      throw new TypeError('Load failed');
    });
    const { host, messages } = fakeHost(WINDOW_START, () => answer(200, 'ok', 'null'));
    host.fetch = fetch;
    const bridge = createBridge(host);
    const first = bridge.invoke<string>('get_app_version', { a: 1 });
    await vi.waitFor(() => expect(messages).toHaveLength(1));
    const message = messages[0];
    expect(message).toMatchObject({ cmd: 'get_app_version', payload: { a: 1 }, key: 'launch-key' });
    bridge.callback(message.callback as number, '619262');
    await expect(first).resolves.toBe('619262');
    expect(bridge.channel()).toBe('message');

    const second = bridge.invoke('nope');
    expect(messages).toHaveLength(2);
    bridge.callback(messages[1].error as number, 'Command nope not found');
    await expect(second).rejects.toBe('Command nope not found');
    // A settled call's other callback is gone: a late answer changes nothing.
    bridge.callback(messages[1].callback as number, 'late');
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it('rejects when serve mode cannot reach its server', async () => {
    const { host, messages } = fakeHost(SERVE_START, () => answer(200, 'ok', 'null'));
    host.fetch = async () => {
      throw new TypeError('Failed to fetch');
    };
    await expect(createBridge(host).invoke('get_app_version')).rejects.toBe('TypeError: Failed to fetch');
    expect(messages).toHaveLength(0);
  });

  it('rejects every call of a page that got no start values', async () => {
    const { host, sent } = fakeHost(undefined, () => answer(200, 'ok', 'null'));
    await expect(createBridge(host).invoke('get_app_version')).rejects.toMatch(/no command bridge/);
    expect(sent).toHaveLength(0);
  });
});

describe('listen', () => {
  // Answers listen with listener ids 41, 42, … and everything else with null.
  function eventHost(start: StartValues) {
    let next = 41;
    return fakeHost(start, (sent) =>
      sent.url.endsWith(encodeURIComponent('plugin:event|listen')) ? answer(200, 'ok', String(next++)) : answer(200, 'ok', 'null'),
    );
  }

  it('registers through the event plug-in and unlisten removes the handler', async () => {
    const { host, sent } = eventHost(WINDOW_START);
    const bridge = createBridge(host);
    const seen: unknown[] = [];
    const unlisten = await bridge.listen<{ message: string }>('upload-log', (e) => seen.push(e));
    expect(sent[0].body).toMatchObject({ event: 'upload-log', target: { kind: 'Any' } });
    const handler = (sent[0].body as { handler: number }).handler;

    bridge.callback(handler, { event: 'upload-log', payload: { message: 'hi' }, id: 41 });
    expect(seen).toEqual([{ event: 'upload-log', payload: { message: 'hi' }, id: 41 }]);

    await unlisten();
    expect(sent[1].url).toBe('ipc://localhost/plugin%3Aevent%7Cunlisten');
    expect(sent[1].body).toEqual({ event: 'upload-log', eventId: 41 });
    bridge.callback(handler, { event: 'upload-log', payload: { message: 'again' }, id: 41 });
    expect(seen).toHaveLength(1);
    await unlisten();
    expect(sent).toHaveLength(2);
  });

  it('drops the handler when registration is refused', async () => {
    const { host, sent } = fakeHost(WINDOW_START, () => answer(200, 'error', '"Command plugin:event|listen not allowed by ACL"'));
    const bridge = createBridge(host);
    const handler = vi.fn();
    await expect(bridge.listen('x', handler)).rejects.toBe('Command plugin:event|listen not allowed by ACL');
    bridge.callback((sent[0].body as { handler: number }).handler, { event: 'x', payload: 1, id: 1 });
    expect(handler).not.toHaveBeenCalled();
  });

  it('opens the event socket first in serve mode and delivers its frames', async () => {
    const { host, sent } = eventHost(SERVE_START);
    const sockets: Array<{ path: string; socket: SocketLike }> = [];
    host.openSocket = (path) => {
      const socket: SocketLike = { onopen: null, onerror: null, onclose: null, onmessage: null };
      sockets.push({ path, socket });
      return socket;
    };
    const bridge = createBridge(host);
    const seen: unknown[] = [];
    const listening = bridge.listen('import_progress', (e) => seen.push(e));
    await Promise.resolve();
    expect(sockets.map((s) => s.path)).toEqual(['/events?page=page-1']);
    expect(sent).toHaveLength(0);
    sockets[0].socket.onopen!({});
    const unlisten = await listening;
    const other = await bridge.listen('logged-out', (e) => seen.push(e));
    expect(sockets).toHaveLength(1);

    const handler = (sent[0].body as { handler: number }).handler;
    const deliver = (data: unknown) => sockets[0].socket.onmessage!({ data });
    deliver(JSON.stringify({ event: 'import_progress', payload: { bytes_copied: 5 }, listeners: [[41, handler]] }));
    deliver('not json');
    deliver(JSON.stringify({ event: 'import_progress', payload: 1 }));
    deliver(JSON.stringify({ event: 'logged-out', listeners: [[7, 99999]] }));
    expect(seen).toEqual([{ event: 'import_progress', payload: { bytes_copied: 5 }, id: 41 }]);
    await unlisten();
    await other();
  });

  it('lets a later listen retry when the event socket failed', async () => {
    const { host } = eventHost(SERVE_START);
    const sockets: SocketLike[] = [];
    host.openSocket = () => {
      const socket: SocketLike = { onopen: null, onerror: null, onclose: null, onmessage: null };
      sockets.push(socket);
      return socket;
    };
    const bridge = createBridge(host);
    const first = bridge.listen('a', () => {});
    await Promise.resolve();
    sockets[0].onerror!({});
    await expect(first).rejects.toBe('the event channel did not open');
    const second = bridge.listen('a', () => {});
    await Promise.resolve();
    expect(sockets).toHaveLength(2);
    sockets[1].onopen!({});
    await expect(second).resolves.toBeTypeOf('function');
  });
});

describe('emit and deployment', () => {
  it('emits through the event plug-in with null for no payload', async () => {
    const { host, sent } = fakeHost(WINDOW_START, () => answer(200, 'ok', 'null'));
    const bridge = createBridge(host);
    await bridge.emit('apns-token');
    await bridge.emit('apns-token', { token: 'ab' });
    expect(sent.map((s) => [s.url, s.body])).toEqual([
      ['ipc://localhost/plugin%3Aevent%7Cemit', { event: 'apns-token', payload: null }],
      ['ipc://localhost/plugin%3Aevent%7Cemit', { event: 'apns-token', payload: { token: 'ab' } }],
    ]);
  });

  it('hands out the deployment values delivered with the page, read-only', () => {
    const { host } = fakeHost(WINDOW_START, () => answer(200, 'ok', 'null'));
    const values = createBridge(host).deployment();
    expect(values).toEqual({ notification_server_origin: 'https://notify.test' });
    expect(Object.isFrozen(values)).toBe(true);
    expect(createBridge(fakeHost(undefined, () => answer(200, 'ok', 'null')).host).deployment()).toEqual({});
  });
});

describe('requests of the native side (serve mode)', () => {
  it('opens the socket at start, holds requests until a handler answers them on that socket, and reports a lost socket', async () => {
    const { host } = fakeHost(SERVE_START, () => answer(200, 'ok', 'null'));
    const sockets: SocketLike[] = [];
    const sent: string[] = [];
    host.openSocket = () => {
      const socket: SocketLike = { onopen: null, onerror: null, onclose: null, onmessage: null, send: (t) => sent.push(t) };
      sockets.push(socket);
      return socket;
    };
    const bridge = createBridge(host);
    expect(sockets).toHaveLength(1);
    expect(bridge.connection()).toBe('connecting');
    const states: string[] = [];
    bridge.onConnection((state) => states.push(state));
    sockets[0].onopen!({});
    const deliver = (data: unknown) => sockets[0].onmessage!({ data: JSON.stringify(data) });
    deliver({ request: { id: 'a1', type: 'dialog', command: 'confirm' } });
    deliver({ request: { id: 7, type: 'dialog' } });
    deliver({ request: { id: 'b2', type: 'link', url: 'https://x.test/' } });
    await Promise.resolve();
    expect(sent).toEqual([]);

    const seen: unknown[] = [];
    bridge.answerRequests(async (request) => {
      seen.push(request.id);
      if (request.type === 'link') throw new Error('no tab');
      return true;
    });
    await vi.waitFor(() => expect(sent).toHaveLength(2));
    expect(seen).toEqual(['a1', 'b2']);
    expect(sent.map((t) => JSON.parse(t))).toEqual([
      { answer: 'a1', value: true },
      { answer: 'b2', value: null },
    ]);

    sockets[0].onclose!({});
    expect(bridge.connection()).toBe('lost');
    expect(states).toEqual(['open', 'lost']);
  });
});
