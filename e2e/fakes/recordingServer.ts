// A loopback HTTP server that records every request it receives and answers
// them through a replaceable handler. The pages under test call it from another
// origin, so every answer carries the CORS headers a browser needs.
import { type IncomingMessage, type Server, type ServerResponse, createServer } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface RecordedRequest {
  method: string;
  path: string;
  headers: IncomingMessage['headers'];
  /** The body exactly as sent, so key order can be checked. */
  body: string;
}

export interface Answer {
  status: number;
  body?: string;
  contentType?: string;
}

export type RequestHandler = (request: RecordedRequest) => Answer | Promise<Answer>;

const CORS = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Methods': 'POST, GET, OPTIONS',
  'Access-Control-Allow-Headers': 'Content-Type',
};

export class RecordingServer {
  readonly requests: RecordedRequest[] = [];
  handler: RequestHandler = () => ({ status: 200, body: '{}', contentType: 'application/json' });
  protected readonly server: Server;

  constructor() {
    this.server = createServer((req, res) => void this.serve(req, res));
  }

  /** Binds 127.0.0.1 on a port the system picks. */
  async start(): Promise<this> {
    await new Promise<void>((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(0, '127.0.0.1', () => resolve());
    });
    return this;
  }

  get origin(): string {
    return `http://127.0.0.1:${(this.server.address() as AddressInfo).port}`;
  }

  /** The recorded requests to one path, preflights left out. */
  posts(path: string): RecordedRequest[] {
    return this.requests.filter((r) => r.method === 'POST' && r.path === path);
  }

  async stop(): Promise<void> {
    this.server.closeAllConnections();
    await new Promise<void>((resolve) => this.server.close(() => resolve()));
  }

  private async serve(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const chunks: Buffer[] = [];
    for await (const chunk of req) chunks.push(chunk as Buffer);
    if (req.method === 'OPTIONS') {
      res.writeHead(204, CORS).end();
      return;
    }
    const request: RecordedRequest = {
      method: req.method ?? '',
      path: new URL(req.url ?? '/', 'http://127.0.0.1').pathname,
      headers: req.headers,
      body: Buffer.concat(chunks).toString('utf8'),
    };
    this.requests.push(request);
    const answer = await this.handler(request);
    res.writeHead(answer.status, { ...CORS, 'Content-Type': answer.contentType ?? 'text/plain' }).end(answer.body ?? '');
  }
}
