// How a command travels to the native side and how its answer and the
// native events come back. The only module that knows the transport.
//
// The native side hands the page its start values before any page script
// runs (window.__QUELL_INIT__, taken and deleted by the bridge):
//   {transport: "window" | "serve", key, page, ipc, events, deployment}
//
// One call: POST <ipc><command name, URI-encoded> with the JSON arguments
// as body and the headers
//   Quell-Callback: <answer callback id>   Quell-Error: <failure callback id>
//   Quell-Invoke-Key: <per-launch key>     Quell-Page: <page id> (serve mode)
// The answer carries "Quell-Answer: ok" or "error" and the JSON of the
// result or error value. In a window, when the command scheme itself
// fails, the bridge sends the same fields from then on over the
// script-message channel "ipc" as one JSON text {cmd, callback, error,
// payload, key}; the native side settles those calls by calling
// window.__QUELL__.callback(id, value).
//
// Events: the native side calls window.__QUELL__.callback(handler,
// {event, payload, id}) in a window; in serve mode it sends text frames
// {event, payload, listeners: [[id, handler], …]} over the WebSocket
// <events>?page=<page>, which the bridge opens as soon as it starts.
//
// Requests that need a person (serve mode): the native side sends
// {request: {id, type, …}} over the same socket; the handler given to
// answerRequests settles it, and the bridge sends {answer: id, value} back
// on that socket. Requests that arrive before a handler is set wait for it.

export interface NativeEvent<T> {
  event: string;
  payload: T;
  id: number;
}

export type EventCallback<T> = (event: NativeEvent<T>) => void;
export type UnlistenFn = () => Promise<void>;

export interface StartValues {
  transport: 'window' | 'serve';
  key: string;
  page: string | null;
  ipc: string;
  events: string | null;
  deployment: Record<string, unknown>;
}

export interface SocketLike {
  onopen: ((event: unknown) => void) | null;
  onerror: ((event: unknown) => void) | null;
  onclose: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  send?: (text: string) => void;
}

/** A request of the native side that a person answers in the page. */
export interface PageRequest {
  id: string;
  type: string;
  [key: string]: unknown;
}

export type RequestHandler = (request: PageRequest) => Promise<unknown>;

/** The event socket of serve mode: "open", or "lost" once it closed. */
export type ConnectionState = 'connecting' | 'open' | 'lost';

/** What the bridge needs of the page; tests pass stand-ins. */
export interface BridgeHost {
  start: StartValues | undefined;
  fetch: (url: string, init: { method: string; body: string; headers: Record<string, string> }) => Promise<{
    status: number;
    headers: { get(name: string): string | null };
    text(): Promise<string>;
  }>;
  /** The web view's script-message channel "ipc", where there is one. */
  messageChannel?: { postMessage(message: string): void };
  /** Opens a WebSocket to a path of the page's own server (serve mode). */
  openSocket?: (path: string) => SocketLike;
  /** Random 32-bit callback identifiers. */
  randomId?: () => number;
}

export interface Bridge {
  invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  listen<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn>;
  emit(event: string, payload?: unknown): Promise<void>;
  /** Runs the callback registered under `id` (answers and events). */
  callback(id: number, value: unknown): void;
  deployment(): Readonly<Record<string, unknown>>;
  /** "scheme", "message" (after a scheme failure) or "http" (serve mode). */
  channel(): 'scheme' | 'message' | 'http';
  /** Serve mode: who answers the native side's requests (see above). */
  answerRequests(handler: RequestHandler): void;
  /** Serve mode: calls `listener` with each change of the event socket; returns its removal. */
  onConnection(listener: (state: ConnectionState) => void): () => void;
  connection(): ConnectionState;
}

export const ANSWER_HEADER = 'Quell-Answer';

function defaultRandomId(): number {
  const cell = new Uint32Array(1);
  globalThis.crypto.getRandomValues(cell);
  return cell[0];
}

export function createBridge(host: BridgeHost): Bridge {
  const start = host.start;
  const callbacks = new Map<number, (value: unknown) => void>();
  const randomId = host.randomId ?? defaultRandomId;
  let useMessages = false;
  let socket: Promise<void> | null = null;
  let sendFrame: ((text: string) => void) | null = null;
  let requestHandler: RequestHandler | null = null;
  const waitingRequests: PageRequest[] = [];
  let state: ConnectionState = 'connecting';
  const connectionListeners = new Set<(state: ConnectionState) => void>();

  function setState(next: ConnectionState): void {
    if (state === next) return;
    state = next;
    for (const listener of connectionListeners) listener(next);
  }

  function answerRequest(request: PageRequest): void {
    const reply = (value: unknown) => sendFrame?.(JSON.stringify({ answer: request.id, value: value ?? null }));
    requestHandler!(request).then(reply, (error: unknown) => {
      console.error('The page could not answer a request:', error);
      reply(null);
    });
  }

  function takeRequest(request: unknown): void {
    if (typeof request !== 'object' || request === null) return;
    const { id, type } = request as { id?: unknown; type?: unknown };
    if (typeof id !== 'string' || typeof type !== 'string') return;
    if (requestHandler) answerRequest(request as PageRequest);
    else waitingRequests.push(request as PageRequest);
  }

  function register(fn: (value: unknown) => void): number {
    let id = randomId();
    while (callbacks.has(id)) id = randomId();
    callbacks.set(id, fn);
    return id;
  }

  function callback(id: number, value: unknown): void {
    callbacks.get(id)?.(value);
  }

  function sendByMessage(cmd: string, args: unknown, ok: number, err: number): void {
    host.messageChannel!.postMessage(JSON.stringify({ cmd, callback: ok, error: err, payload: args, key: start!.key }));
  }

  async function sendByScheme(cmd: string, args: unknown, ok: number, err: number): Promise<void> {
    const headers: Record<string, string> = {
      'Content-Type': 'application/json',
      'Quell-Callback': String(ok),
      'Quell-Error': String(err),
      'Quell-Invoke-Key': start!.key,
    };
    if (start!.page) headers['Quell-Page'] = start!.page;
    let response;
    try {
      response = await host.fetch(start!.ipc + encodeURIComponent(cmd), {
        method: 'POST',
        body: JSON.stringify(args),
        headers,
      });
    } catch (error) {
      if (start!.transport === 'window' && host.messageChannel) {
        useMessages = true;
        sendByMessage(cmd, args, ok, err);
        return;
      }
      throw error;
    }
    const marker = response.headers.get(ANSWER_HEADER);
    const text = await response.text();
    if (marker !== 'ok' && marker !== 'error') {
      // Refused before it reached a command (serve mode's gate).
      callback(err, text.trim() || `HTTP ${response.status}`);
      return;
    }
    let value: unknown;
    try {
      value = JSON.parse(text);
    } catch {
      value = text;
    }
    callback(marker === 'ok' ? ok : err, value);
  }

  function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
    if (!start) return Promise.reject('the page was not started by Quellstone: no command bridge');
    return new Promise<T>((resolve, reject) => {
      // Two one-shot callbacks: whichever runs first drops both.
      const settle = (fn: (value: unknown) => void) => (value: unknown) => {
        callbacks.delete(ok);
        callbacks.delete(err);
        fn(value);
      };
      const ok: number = register(settle((value) => resolve(value as T)));
      const err: number = register(settle(reject));
      if (useMessages) {
        sendByMessage(cmd, args, ok, err);
        return;
      }
      sendByScheme(cmd, args, ok, err).catch((error: unknown) => callback(err, String(error)));
    });
  }

  function deliverFrame(text: unknown): void {
    if (typeof text !== 'string') return;
    let frame: { event?: unknown; payload?: unknown; listeners?: unknown; request?: unknown };
    try {
      frame = JSON.parse(text);
    } catch {
      return;
    }
    if (frame.request !== undefined) return takeRequest(frame.request);
    if (typeof frame.event !== 'string' || !Array.isArray(frame.listeners)) return;
    for (const entry of frame.listeners) {
      if (!Array.isArray(entry) || entry.length !== 2) continue;
      const [id, handler] = entry as [number, number];
      callback(handler, { event: frame.event, payload: frame.payload ?? null, id });
    }
  }

  function eventsReady(): Promise<void> {
    if (!start || start.transport !== 'serve' || !start.events || !host.openSocket) return Promise.resolve();
    if (!socket) {
      const path = `${start.events}?page=${encodeURIComponent(start.page ?? '')}`;
      socket = new Promise<void>((resolve, reject) => {
        const ws = host.openSocket!(path);
        ws.onopen = () => {
          sendFrame = ws.send ? (frame) => ws.send!(frame) : null;
          setState('open');
          resolve();
        };
        ws.onerror = () => {
          socket = null;
          reject('the event channel did not open');
        };
        // The native side dropped this page (its listeners and requests): only a reload recovers.
        ws.onclose = () => {
          sendFrame = null;
          setState('lost');
        };
        ws.onmessage = (message) => deliverFrame(message.data);
      });
    }
    return socket;
  }

  async function listen<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
    await eventsReady();
    const handlerId = register((value) => handler(value as NativeEvent<T>));
    let eventId: number;
    try {
      eventId = await invoke<number>('plugin:event|listen', { event, target: { kind: 'Any' }, handler: handlerId });
    } catch (error) {
      callbacks.delete(handlerId);
      throw error;
    }
    let removed = false;
    return async () => {
      if (removed) return;
      removed = true;
      callbacks.delete(handlerId);
      await invoke<null>('plugin:event|unlisten', { event, eventId });
    };
  }

  async function emit(event: string, payload?: unknown): Promise<void> {
    await invoke<null>('plugin:event|emit', { event, payload: payload ?? null });
  }

  const deploymentValues = Object.freeze({ ...(start?.deployment ?? {}) });

  // Serve mode: the socket opens at start, so requests can reach the page before any listen.
  if (start?.transport === 'serve') eventsReady().catch(() => setState('lost'));

  return {
    invoke,
    listen,
    emit,
    callback,
    deployment: () => deploymentValues,
    channel: () => (start?.transport === 'serve' ? 'http' : useMessages ? 'message' : 'scheme'),
    answerRequests(handler: RequestHandler) {
      requestHandler = handler;
      for (const request of waitingRequests.splice(0)) answerRequest(request);
    },
    onConnection(listener) {
      connectionListeners.add(listener);
      return () => connectionListeners.delete(listener);
    },
    connection: () => state,
  };
}
