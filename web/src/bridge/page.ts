// The page's own bridge: built once from the start values the native side
// put into the page, and installed as window.__QUELL__ for the plug-ins'
// page scripts and the native side's callback scripts.
import { createBridge, type Bridge, type BridgeHost, type SocketLike, type StartValues } from './transport';

interface QuellWindow {
  __QUELL_INIT__?: StartValues;
  __QUELL__?: unknown;
  webkit?: { messageHandlers?: { ipc?: { postMessage(message: string): void } } };
}

function pageHost(): BridgeHost {
  const page = globalThis as unknown as QuellWindow & typeof globalThis;
  // The per-launch key stays with the bridge: the global goes away.
  const start = page.__QUELL_INIT__;
  if (start) delete page.__QUELL_INIT__;
  return {
    start,
    fetch: (url, init) => globalThis.fetch(url, init),
    messageChannel: page.webkit?.messageHandlers?.ipc,
    openSocket: (path: string): SocketLike => {
      const url = new URL(path, globalThis.location.href);
      url.protocol = url.protocol === 'https:' ? 'wss:' : 'ws:';
      const ws = new WebSocket(url);
      const socket: SocketLike = { onopen: null, onerror: null, onclose: null, onmessage: null };
      ws.onopen = (event) => socket.onopen?.(event);
      ws.onerror = (event) => socket.onerror?.(event);
      ws.onclose = (event) => socket.onclose?.(event);
      ws.onmessage = (event) => socket.onmessage?.({ data: event.data });
      socket.send = (text) => ws.send(text);
      return socket;
    },
  };
}

function install(bridge: Bridge): Bridge {
  const page = globalThis as unknown as QuellWindow;
  if (typeof window !== 'undefined' && page.__QUELL__ === undefined) {
    Object.defineProperty(window, '__QUELL__', {
      value: Object.freeze({ invoke: bridge.invoke, listen: bridge.listen, callback: bridge.callback }),
      configurable: false,
      enumerable: false,
      writable: false,
    });
  }
  return bridge;
}

export const pageBridge: Bridge = install(createBridge(pageHost()));
