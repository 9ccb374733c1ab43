import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LIVE_PING_MS, LIVE_RECONNECT_MS, openLiveChannel } from './liveChannel';

class FakeSocket {
  readyState = 0;
  sent: unknown[] = [];
  closed = false;
  onopen: (() => void) | null = null;
  onmessage: ((event: { data: string }) => void) | null = null;
  onerror: (() => void) | null = null;
  onclose: (() => void) | null = null;
  constructor(readonly url: string) {}
  send(text: string) {
    this.sent.push(JSON.parse(text));
  }
  close() {
    this.closed = true;
    this.readyState = 3;
    this.onclose?.();
  }
  open() {
    this.readyState = 1;
    this.onopen?.();
  }
  receive(text: string) {
    this.onmessage?.({ data: text });
  }
}

let sockets: FakeSocket[];
const options = () => ({
  url: 'wss://notify.test/live',
  email: 'pat@firm.net',
  machineId: 'm-1',
  os: 'linux',
  onCalendarRefresh: vi.fn(),
  onDesktopNotification: vi.fn(),
  createSocket: (url: string) => {
    const socket = new FakeSocket(url);
    sockets.push(socket);
    return socket as unknown as WebSocket;
  },
});

beforeEach(() => {
  vi.useFakeTimers();
  sockets = [];
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('live channel', () => {
  it('authenticates on open and pings every 30 s while open', () => {
    const stop = openLiveChannel(options());
    expect(sockets[0].url).toBe('wss://notify.test/live');
    sockets[0].open();
    expect(sockets[0].sent).toEqual([{ type: 'auth', email: 'pat@firm.net', machineId: 'm-1', os: 'linux' }]);
    vi.advanceTimersByTime(LIVE_PING_MS * 2);
    expect(sockets[0].sent.slice(1)).toEqual([{ type: 'ping' }, { type: 'ping' }]);
    stop();
  });

  it('hands calendar refreshes and notifications on, and drops frames that are not JSON', () => {
    const opts = options();
    const stop = openLiveChannel(opts);
    sockets[0].open();
    sockets[0].receive('{"type":"calendar_refresh","action":"rescheduled","title":"12 Oak"}');
    sockets[0].receive('{"type":"desktop_notification","action":"reminder","title":"12 Oak"}');
    sockets[0].receive('not json');
    expect(opts.onCalendarRefresh).toHaveBeenCalledTimes(1);
    expect(console.log).toHaveBeenCalledWith('⚡ LIVE ENGINE: Shoot RESCHEDULED -> 12 Oak');
    expect(opts.onDesktopNotification).toHaveBeenCalledWith(expect.objectContaining({ action: 'reminder' }));
    expect(console.warn).toHaveBeenCalledWith('⚠️ WS Parse Error', expect.any(SyntaxError));
    stop();
  });

  it('reconnects 5 s after a close or an error, with a new auth frame and no stale pings', () => {
    const stop = openLiveChannel(options());
    sockets[0].open();
    sockets[0].close();
    expect(console.log).toHaveBeenCalledWith('🔌 WebSocket Disconnected. Retrying in 5s...');
    vi.advanceTimersByTime(LIVE_RECONNECT_MS - 1);
    expect(sockets).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(sockets).toHaveLength(2);
    sockets[1].open();
    sockets[1].onerror?.();
    expect(sockets[1].closed).toBe(true);
    vi.advanceTimersByTime(LIVE_RECONNECT_MS);
    expect(sockets).toHaveLength(3);
    sockets[2].open();
    vi.advanceTimersByTime(LIVE_PING_MS);
    expect(sockets[0].sent).toHaveLength(1);
    expect(sockets[2].sent).toEqual([expect.objectContaining({ type: 'auth' }), { type: 'ping' }]);
    stop();
  });

  it('stays closed after teardown, also with a reconnect pending', () => {
    const first = openLiveChannel(options());
    sockets[0].open();
    first();
    expect(sockets[0].closed).toBe(true);
    vi.advanceTimersByTime(LIVE_RECONNECT_MS * 3);
    expect(sockets).toHaveLength(1);

    const second = openLiveChannel(options());
    sockets[1].close();
    second();
    vi.advanceTimersByTime(LIVE_RECONNECT_MS * 3);
    expect(sockets).toHaveLength(2);
  });

  it('stops for good when the socket cannot be created', () => {
    const opts = {
      ...options(),
      createSocket: () => {
        throw new Error('refused by policy');
      },
    };
    openLiveChannel(opts);
    vi.advanceTimersByTime(LIVE_RECONNECT_MS * 3);
    expect(console.error).toHaveBeenCalledTimes(1);
    expect(console.error).toHaveBeenCalledWith('❌ CRITICAL: Failed to initialize WebSocket. CSP blocked?');
  });
});
