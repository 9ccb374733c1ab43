// The calendar screen against serve mode and the fake Google Calendar and census
// servers (tests/fake_google): the fake runs over TLS with a CA made for the
// test, serve mode trusts it through the deployment it writes, and the page's
// clock stands in America/Chicago on a fixed morning.
import { type ChildProcess, execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:https';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { type OpenOptions, expect, test as base } from './fakes/appFixture';
import type { ServedApp } from './fakes/quellstoneServe';

const REPO = resolve(__dirname, '..');

/** Wednesday 5 March 2025, 10:00 in Chicago (before the change to summer time). */
export const NOW = new Date('2025-03-05T10:00:00-06:00');
export const ACCESS_TOKEN = 'e2e-access-token';
export const CENSUS_KEY = 'e2e-census-key';

export function fakeGoogleBinary(): string {
  if (process.env.QUELLSTONE_FAKE_GOOGLE_BIN) return process.env.QUELLSTONE_FAKE_GOOGLE_BIN;
  return join(process.env.QUELLSTONE_BUILD_DIR ?? join(REPO, 'build'), 'tests', 'fake_google', 'fake_google');
}

/** An event as the calendar service holds it; `offset` is Chicago's on that day (-06:00 in winter, -05:00 in summer). */
export function googleEvent(
  id: string,
  fields: { summary: string; date: string; start: string; end: string; location?: string; description?: string; offset?: string },
) {
  const offset = fields.offset ?? '-06:00';
  return {
    id,
    summary: fields.summary,
    location: fields.location ?? '',
    description: fields.description ?? '',
    start: { dateTime: `${fields.date}T${fields.start}:00${offset}`, timeZone: 'America/Chicago' },
    end: { dateTime: `${fields.date}T${fields.end}:00${offset}`, timeZone: 'America/Chicago' },
  };
}

/** A geocoder answer that places an address in a census tract of the given city. */
export function placedAt(city: string, state: string, county: string, tract: string) {
  return {
    body: {
      result: {
        addressMatches: [
          {
            addressComponents: { city },
            geographies: { 'Census Tracts': [{ TRACT: tract }], States: [{ GEOID: state }], Counties: [{ COUNTY: county }] },
          },
        ],
      },
    },
  };
}

/** The token file as `save_google_token` writes it. */
function tokenFile(): string {
  const now = Math.floor(Date.now() / 1000);
  return JSON.stringify([
    {
      scopes: [
        'https://www.googleapis.com/auth/calendar',
        'https://www.googleapis.com/auth/calendar.events',
        'https://www.googleapis.com/auth/calendar.readonly',
      ],
      token: { access_token: ACCESS_TOKEN, expires_in: 3300, expires_in_timestamp: now + 3300, refresh_token: 'e2e-refresh', token_type: 'Bearer' },
    },
  ]);
}

/** A CA and a 127.0.0.1 certificate it signed, made with openssl for this run. */
function makeCertificates(dir: string) {
  const run = (args: string[]) => execFileSync('openssl', args, { cwd: dir, stdio: 'ignore' });
  run(['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'ca.key', '-out', 'ca.pem', '-days', '2',
    '-subj', '/CN=Quellstone browser-test CA', '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign']);
  run(['req', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'leaf.key', '-out', 'leaf.csr', '-subj', '/CN=127.0.0.1']);
  writeFileSync(join(dir, 'leaf.ext'), 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n');
  run(['x509', '-req', '-in', 'leaf.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-out', 'leaf.pem', '-days', '2', '-extfile', 'leaf.ext']);
  return { ca: join(dir, 'ca.pem'), cert: join(dir, 'leaf.pem'), key: join(dir, 'leaf.key') };
}

/** An event resource as the fake stores it. */
export interface GoogleEvent {
  id: string;
  summary?: string;
  description?: string;
  location?: string;
  start: { dateTime?: string; date?: string };
  end: { dateTime?: string; date?: string };
  recurrence?: string[];
  recurringEventId?: string;
}

export interface FakeRequest {
  method: string;
  path: string;
  authorization?: string;
  query: string;
  body: string;
}

export class FakeGoogle {
  private constructor(
    private readonly child: ChildProcess,
    private readonly dir: string,
    readonly deployment: Record<string, unknown>,
    private readonly ca: Buffer,
  ) {}

  static async start(seed: Record<string, unknown>): Promise<FakeGoogle> {
    const dir = mkdtempSync(join(tmpdir(), 'quell-fake-google-'));
    const certs = makeCertificates(dir);
    writeFileSync(join(dir, 'seed.json'), JSON.stringify({ access_tokens: [ACCESS_TOKEN], ...seed }));
    const deploymentFile = join(dir, 'deployment.json');
    const child = spawn(
      fakeGoogleBinary(),
      ['--cert', certs.cert, '--key', certs.key, '--seed', join(dir, 'seed.json'), '--port-file', join(dir, 'port'),
        '--deployment-out', deploymentFile, '--ca', certs.ca],
      { stdio: ['ignore', 'ignore', 'pipe'] },
    );
    let errors = '';
    child.stderr?.on('data', (chunk) => (errors += chunk));
    const deadline = Date.now() + 10_000;
    while (!existsSync(join(dir, 'port'))) {
      if (child.exitCode !== null || Date.now() > deadline) {
        child.kill('SIGKILL');
        rmSync(dir, { recursive: true, force: true });
        throw new Error(`fake_google did not start: ${errors}`);
      }
      await new Promise((r) => setTimeout(r, 50));
    }
    return new FakeGoogle(child, dir, JSON.parse(readFileSync(deploymentFile, 'utf8')), readFileSync(certs.ca));
  }

  /** Every request the fake received, oldest first. */
  requests(): Promise<FakeRequest[]> {
    return this.control<FakeRequest[]>('GET', '/_fake/requests');
  }

  /** The events as the fake holds them now; `singleEvents` lists series as their instances. */
  events(query = ''): Promise<GoogleEvent[]> {
    return this.control<GoogleEvent[]>('GET', `/_fake/events${query ? `?${query}` : ''}`);
  }

  /** Adds faults (the seed's form) to the running fake. */
  async addFaults(...faults: Record<string, unknown>[]): Promise<void> {
    await this.control('POST', '/_fake/faults', JSON.stringify(faults));
  }

  /** Refuses every access token from now on. */
  async expireAccessTokens(): Promise<void> {
    await this.control('POST', '/_fake/expire-access-tokens');
  }

  private control<T>(method: string, path: string, body = ''): Promise<T> {
    const { port } = new URL(String(this.deployment.google_calendar_base_url));
    return new Promise((done, fail) => {
      const req = request({ host: '127.0.0.1', port, method, path, ca: this.ca }, (res) => {
        let text = '';
        res.on('data', (chunk) => (text += chunk));
        res.on('end', () => done(JSON.parse(text) as T));
      });
      req.on('error', fail);
      req.end(body);
    });
  }

  async stop(): Promise<void> {
    if (this.child.exitCode === null) {
      const exited = new Promise((r) => this.child.once('exit', r));
      this.child.kill('SIGTERM');
      await exited;
    }
    rmSync(this.dir, { recursive: true, force: true });
  }
}

interface GoogleFixtures {
  /** Starts the fake with a seed (stopped with the test), then serve mode signed in against it. */
  openWithGoogle(seed: Record<string, unknown>, options?: OpenOptions): Promise<{ app: ServedApp; google: FakeGoogle }>;
}

export const test = base.extend<GoogleFixtures>({
  timezoneId: async ({}, use) => use('America/Chicago'),
  openWithGoogle: async ({ page, openApp }, use) => {
    test.skip(!existsSync(fakeGoogleBinary()), `no fake Google server at ${fakeGoogleBinary()}`);
    const started: FakeGoogle[] = [];
    await use(async (seed, options = {}) => {
      const google = await FakeGoogle.start(seed);
      started.push(google);
      await page.clock.setFixedTime(NOW);
      const app = await openApp({
        ...options,
        deployment: { ...google.deployment, ...options.deployment },
        configFiles: { 'token.json': tokenFile(), ...options.configFiles },
        storage: { last_active_tab: 'calendar', ...options.storage },
      });
      return { app, google };
    });
    for (const google of started) await google.stop();
  },
});

export { expect };
