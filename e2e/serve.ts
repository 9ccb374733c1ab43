// What the browser tests know of the running `quellstone --serve`, and a
// raw HTTP client for requests a browser would not send (foreign Host,
// missing cookie, forged Origin).
import { request as httpRequest } from 'node:http';
import { readFileSync } from 'node:fs';
import { test as base, expect, type Page } from '@playwright/test';

export interface ServeRun {
  address: string; // the printed address with the one-time token
  origin: string; // http://127.0.0.1:PORT
  cookie: string; // the session cookie's value
  statePath: string; // storage state holding the cookie
  stderrPath: string; // quellstone's standard error
  home: string;
}

export function serveRun(): ServeRun {
  const text = process.env.QUELL_E2E;
  if (!text) throw new Error('QUELL_E2E is not set: run the tests through web/playwright.config.ts');
  return JSON.parse(text) as ServeRun;
}

export function port(): number {
  return Number(new URL(serveRun().origin).port);
}

export function serveStderr(): string {
  return readFileSync(serveRun().stderrPath, 'utf8');
}

export interface RawAnswer {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  body: string;
}

/** One HTTP/1.1 request to the server with exactly these headers. */
export function raw(method: string, path: string, headers: Record<string, string>, body = ''): Promise<RawAnswer> {
  return new Promise((resolve, reject) => {
    const req = httpRequest(
      { host: '127.0.0.1', port: port(), method, path, headers: { 'Content-Length': Buffer.byteLength(body), ...headers } },
      (res) => {
        let data = '';
        res.setEncoding('utf8');
        res.on('data', (chunk) => (data += chunk));
        res.on('end', () => resolve({ status: res.statusCode ?? 0, headers: res.headers, body: data }));
      },
    );
    req.on('error', reject);
    req.end(body);
  });
}

/** The headers of a request from the served page itself. */
export function pageHeaders(extra: Record<string, string> = {}): Record<string, string> {
  const run = serveRun();
  return { Host: `127.0.0.1:${port()}`, Origin: run.origin, Cookie: `quell_session=${run.cookie}`, ...extra };
}

/** The per-launch key, as a page would read it from its start script. */
export async function launchKey(): Promise<string> {
  const script = await raw('GET', '/__quell/init.js', pageHeaders());
  const match = /"key":"([0-9a-f]+)"/.exec(script.body);
  if (!match) throw new Error(`no key in the start script: ${script.status}`);
  return match[1];
}

// Pages opened with the session cookie, on the served start page, with the
// bridge ready.
export const test = base.extend<{ appPage: Page }>({
  storageState: async ({}, use) => use(serveRun().statePath),
  appPage: async ({ page }, use) => {
    await page.goto(serveRun().origin + '/');
    await page.waitForFunction(() => typeof (window as unknown as { __QUELL__?: unknown }).__QUELL__ === 'object');
    await use(page);
  },
});

export { expect };
