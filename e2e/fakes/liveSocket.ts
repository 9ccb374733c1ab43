// The server side of a WebSocket, just enough for the live channel: the
// handshake, text frames both ways, ping and close.
import { createHash } from 'node:crypto';
import type { IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';

const HANDSHAKE_GUID = '258EAFA5-E914-47DA-95CA-C5AB0DC85B11';

export class LiveSocket {
  /** Text frames received, parsed as JSON where they parse. */
  readonly received: unknown[] = [];
  closed = false;
  private pending = Buffer.alloc(0);
  private waiters: Array<() => void> = [];

  constructor(
    private readonly socket: Duplex,
    readonly request: IncomingMessage,
  ) {
    socket.on('data', (data: Buffer) => this.read(data));
    socket.on('close', () => {
      this.closed = true;
      this.wake();
    });
    socket.on('error', () => {});
  }

  static accept(request: IncomingMessage, socket: Duplex): LiveSocket {
    const key = String(request.headers['sec-websocket-key'] ?? '');
    const accept = createHash('sha1').update(key + HANDSHAKE_GUID).digest('base64');
    socket.write(
      'HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
        `Sec-WebSocket-Accept: ${accept}\r\n\r\n`,
    );
    return new LiveSocket(socket, request);
  }

  sendText(text: string): void {
    this.socket.write(LiveSocket.frame(0x1, Buffer.from(text, 'utf8')));
  }

  sendJson(value: unknown): void {
    this.sendText(JSON.stringify(value));
  }

  /** Closes from the server side, as a restarting server would. */
  close(): void {
    if (this.closed) return;
    this.socket.write(LiveSocket.frame(0x8, Buffer.from([0x03, 0xe8])));
    this.socket.end();
  }

  /** Resolves once `count` frames have arrived or the socket closed. */
  async waitForFrames(count: number, timeoutMs = 10_000): Promise<unknown[]> {
    const deadline = Date.now() + timeoutMs;
    while (this.received.length < count && !this.closed) {
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`live socket got ${this.received.length} of ${count} frames`);
      await new Promise<void>((resolve) => {
        const timer = setTimeout(resolve, left);
        this.waiters.push(() => {
          clearTimeout(timer);
          resolve();
        });
      });
    }
    return this.received;
  }

  private wake(): void {
    const waiters = this.waiters;
    this.waiters = [];
    for (const wake of waiters) wake();
  }

  private static frame(opcode: number, payload: Buffer): Buffer {
    const length = payload.length;
    const header =
      length < 126
        ? Buffer.from([0x80 | opcode, length])
        : Buffer.from([0x80 | opcode, 126, length >> 8, length & 0xff]);
    return Buffer.concat([header, payload]);
  }

  private read(data: Buffer): void {
    this.pending = Buffer.concat([this.pending, data]);
    for (;;) {
      if (this.pending.length < 2) return;
      const opcode = this.pending[0] & 0x0f;
      const masked = (this.pending[1] & 0x80) !== 0;
      let length = this.pending[1] & 0x7f;
      let offset = 2;
      if (length === 126) {
        if (this.pending.length < 4) return;
        length = this.pending.readUInt16BE(2);
        offset = 4;
      } else if (length === 127) {
        if (this.pending.length < 10) return;
        length = Number(this.pending.readBigUInt64BE(2));
        offset = 10;
      }
      const maskLength = masked ? 4 : 0;
      if (this.pending.length < offset + maskLength + length) return;
      const mask = this.pending.subarray(offset, offset + maskLength);
      const payload = Buffer.from(this.pending.subarray(offset + maskLength, offset + maskLength + length));
      if (masked) for (let i = 0; i < payload.length; i++) payload[i] ^= mask[i % 4];
      this.pending = this.pending.subarray(offset + maskLength + length);
      if (opcode === 0x1) {
        const text = payload.toString('utf8');
        try {
          this.received.push(JSON.parse(text));
        } catch {
          this.received.push(text);
        }
        this.wake();
      } else if (opcode === 0x8) {
        this.close();
      } else if (opcode === 0x9) {
        this.socket.write(LiveSocket.frame(0xa, payload));
      }
    }
  }
}
