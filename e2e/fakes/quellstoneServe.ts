// Starts `quellstone --serve` for one test with its own HOME and XDG folders and a
// deployment file that points the page at the loopback fakes; stops it again.
import { type ChildProcess, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const REPO = resolve(__dirname, '..', '..');

export interface ServeOptions {
  /** Deployment values over the example file's. */
  deployment?: Record<string, unknown>;
  /** Extra environment of the process (test hooks, os type). */
  env?: Record<string, string>;
  /** Files written into the data folder before start, by name. */
  dataFiles?: Record<string, string>;
  /** Files written into the configuration folder before start, by name (token.json, say). */
  configFiles?: Record<string, string>;
}

export interface ServedApp {
  /** The printed address with the one-time token. */
  address: string;
  origin: string;
  root: string;
  dataDir: string;
  configDir: string;
  output(): string;
  stop(): Promise<void>;
}

function binary(): string {
  if (process.env.QUELLSTONE_BIN) return process.env.QUELLSTONE_BIN;
  return join(process.env.QUELLSTONE_BUILD_DIR ?? join(REPO, 'build'), 'quellstone');
}

export async function startServe(options: ServeOptions = {}): Promise<ServedApp> {
  const root = mkdtempSync(join(tmpdir(), 'quell-e2e-'));
  const home = join(root, 'home');
  const dataDir = join(root, 'data', 'com.quell.stone');
  const configDir = join(root, 'config', 'com.quell.stone');
  for (const dir of [home, dataDir, configDir, join(root, 'cache'), join(root, 'runtime')]) mkdirSync(dir, { recursive: true });
  for (const [name, text] of Object.entries(options.dataFiles ?? {})) writeFileSync(join(dataDir, name), text);
  for (const [name, text] of Object.entries(options.configFiles ?? {})) writeFileSync(join(configDir, name), text);

  const example = JSON.parse(readFileSync(join(REPO, 'config', 'deployment.example.json'), 'utf8'));
  const deploymentFile = join(root, 'deployment.json');
  writeFileSync(deploymentFile, JSON.stringify({ ...example, ...options.deployment }));

  const child: ChildProcess = spawn(binary(), ['--serve'], {
    env: {
      PATH: process.env.PATH ?? '/usr/bin:/bin',
      HOME: home,
      XDG_DATA_HOME: join(root, 'data'),
      XDG_CONFIG_HOME: join(root, 'config'),
      XDG_CACHE_HOME: join(root, 'cache'),
      XDG_RUNTIME_DIR: join(root, 'runtime'),
      QUELLSTONE_DEPLOYMENT: deploymentFile,
      QUELLSTONE_SECRET_BACKEND: 'memory',
      ...options.env,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout?.on('data', (chunk) => (output += chunk));
  child.stderr?.on('data', (chunk) => (output += chunk));
  const exited = new Promise<void>((done) => child.once('exit', () => done()));

  const address = await new Promise<string>((done, fail) => {
    const timer = setTimeout(() => fail(new Error(`quellstone --serve printed no address:\n${output}`)), 20_000);
    const look = () => {
      const match = /Serving Quellstone at (\S+)/.exec(output);
      if (match) {
        clearTimeout(timer);
        done(match[1]);
      }
    };
    child.stdout?.on('data', look);
    child.once('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`quellstone --serve ended with ${code}:\n${output}`));
    });
  });

  return {
    address,
    origin: new URL(address).origin,
    root,
    dataDir,
    configDir,
    output: () => output,
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGTERM');
        const forced = setTimeout(() => child.kill('SIGKILL'), 5_000);
        await exited;
        clearTimeout(forced);
      }
      rmSync(root, { recursive: true, force: true });
    },
  };
}
