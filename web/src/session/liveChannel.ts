// The notification server's live channel: authenticate, ping every 30 s, and
// reconnect 5 s after any close until the caller tears it down.

export const LIVE_PING_MS = 30_000;
export const LIVE_RECONNECT_MS = 5_000;
const SOCKET_OPEN = 1;

export interface LiveMessage {
  type?: unknown;
  action?: unknown;
  title?: unknown;
  [field: string]: unknown;
}

export interface LiveChannelOptions {
  url: string;
  email: string;
  machineId: string;
  os: string;
  onCalendarRefresh(message: LiveMessage): void;
  onDesktopNotification(message: LiveMessage): void;
  createSocket?(url: string): WebSocket;
}

/** Opens the channel; the returned function closes it for good. */
export function openLiveChannel(options: LiveChannelOptions): () => void {
  const createSocket = options.createSocket ?? ((url: string) => new WebSocket(url));
  let socket: WebSocket | null = null;
  let pingTimer: ReturnType<typeof setInterval> | undefined;
  let reconnectTimer: ReturnType<typeof setTimeout> | undefined;
  let stopped = false;

  const stopPing = () => {
    if (pingTimer !== undefined) clearInterval(pingTimer);
    pingTimer = undefined;
  };

  const handleMessage = (data: unknown) => {
    let message: LiveMessage;
    try {
      message = JSON.parse(String(data)) as LiveMessage;
    } catch (error) {
      console.warn('⚠️ WS Parse Error', error);
      return;
    }
    if (message?.type === 'calendar_refresh') {
      console.log(`⚡ LIVE ENGINE: Shoot ${String(message.action ?? '').toUpperCase()} -> ${String(message.title ?? '')}`);
      options.onCalendarRefresh(message);
    } else if (message?.type === 'desktop_notification') {
      options.onDesktopNotification(message);
    }
  };

  const connect = () => {
    reconnectTimer = undefined;
    if (stopped) return;
    let ws: WebSocket;
    try {
      ws = createSocket(options.url);
    } catch {
      console.error('❌ CRITICAL: Failed to initialize WebSocket. CSP blocked?');
      return;
    }
    socket = ws;
    ws.onopen = () => {
      console.log('🔗 Desktop WebSocket Tunnel Established!');
      ws.send(JSON.stringify({ type: 'auth', email: options.email, machineId: options.machineId, os: options.os }));
      stopPing();
      pingTimer = setInterval(() => {
        if (ws.readyState === SOCKET_OPEN) ws.send(JSON.stringify({ type: 'ping' }));
      }, LIVE_PING_MS);
    };
    ws.onmessage = (event) => handleMessage(event.data);
    ws.onerror = () => ws.close();
    ws.onclose = () => {
      console.log('🔌 WebSocket Disconnected. Retrying in 5s...');
      stopPing();
      if (socket === ws) socket = null;
      if (!stopped && reconnectTimer === undefined) reconnectTimer = setTimeout(connect, LIVE_RECONNECT_MS);
    };
  };

  connect();

  return () => {
    stopped = true;
    if (reconnectTimer !== undefined) clearTimeout(reconnectTimer);
    reconnectTimer = undefined;
    stopPing();
    if (socket) {
      socket.onclose = null;
      socket.close();
      socket = null;
    }
  };
}
