// A stand-in for the application's notification server on loopback: it records
// every HTTPS request the page sends and keeps the live channel's connections.
import type { IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';
import { LiveSocket } from './liveSocket';
import { RecordingServer } from './recordingServer';

export class FakeNotificationServer extends RecordingServer {
  readonly liveConnections: LiveSocket[] = [];
  private connectionWaiters: Array<() => void> = [];

  constructor() {
    super();
    this.server.on('upgrade', (request: IncomingMessage, socket: Duplex) => {
      if (new URL(request.url ?? '/', 'http://127.0.0.1').pathname !== '/live') {
        socket.destroy();
        return;
      }
      this.liveConnections.push(LiveSocket.accept(request, socket));
      const waiters = this.connectionWaiters;
      this.connectionWaiters = [];
      for (const wake of waiters) wake();
    });
  }

  /** Resolves with the n-th live connection (counted from 1) once it exists. */
  async liveConnection(n: number, timeoutMs = 15_000): Promise<LiveSocket> {
    const deadline = Date.now() + timeoutMs;
    while (this.liveConnections.length < n) {
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`only ${this.liveConnections.length} of ${n} live connections arrived`);
      await new Promise<void>((resolve) => {
        const timer = setTimeout(resolve, left);
        this.connectionWaiters.push(() => {
          clearTimeout(timer);
          resolve();
        });
      });
    }
    return this.liveConnections[n - 1];
  }

  override async stop(): Promise<void> {
    for (const connection of this.liveConnections) connection.close();
    await super.stop();
  }
}
