// Starts `quellstone --serve` for the browser tests: HOME and the XDG folders
// in a fresh temporary folder, test hooks on, port chosen by the system. It
// reads the printed address, exchanges its one-time token for the session
// cookie, and hands the tests what they need through the environment
// (QUELL_E2E, a JSON text: see ServeRun in serve.ts). The returned function
// stops the server and removes the folder.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync, createWriteStream } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const repo = resolve(__dirname, '..');

function waitForAddress(child: ReturnType<typeof spawn>, timeoutMs: number): Promise<string> {
  return new Promise((resolvePromise, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`quellstone printed no address within ${timeoutMs} ms: ${seen}`)), timeoutMs);
    child.stdout!.on('data', (chunk: Buffer) => {
      seen += chunk.toString('utf8');
      const match = /Serving Quellstone at (http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+)/.exec(seen);
      if (match) {
        clearTimeout(timer);
        resolvePromise(match[1]);
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`quellstone --serve exited with ${code} before printing its address: ${seen}`));
    });
  });
}

export default async function globalSetup(): Promise<() => Promise<void>> {
  const build = process.env.QUELLSTONE_BUILD_DIR ?? join(repo, 'build');
  const root = mkdtempSync(join(tmpdir(), 'quell-e2e-'));
  const home = join(root, 'home');
  const env: Record<string, string> = {
    ...(process.env as Record<string, string>),
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_STATE_HOME: join(home, '.local/state'),
    XDG_RUNTIME_DIR: join(root, 'runtime'),
    QUELLSTONE_TEST_HOOKS: '1',
    QUELLSTONE_SECRET_BACKEND: 'memory',
    QUELLSTONE_DIALOG_ANSWERS: join(root, 'dialog-answers.json'),
    QUELLSTONE_NOTIFICATION_RECORD: join(root, 'notifications.jsonl'),
  };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  for (const dir of [env.XDG_CONFIG_HOME, env.XDG_DATA_HOME, env.XDG_CACHE_HOME, env.XDG_STATE_HOME, env.XDG_RUNTIME_DIR])
    mkdirSync(dir, { recursive: true, mode: 0o700 });
  writeFileSync(env.QUELLSTONE_DIALOG_ANSWERS, '[]');

  const stderrPath = join(root, 'quellstone.stderr');
  const child = spawn(join(build, 'quellstone'), ['--serve'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  child.stderr!.pipe(createWriteStream(stderrPath));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      const exited = new Promise<void>((done) => child.once('exit', () => done()));
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(timer);
    }
    rmSync(root, { recursive: true, force: true });
  };

  try {
    const address = await waitForAddress(child, 20_000);
    const origin = new URL(address).origin;
    const exchanged = await fetch(address, { redirect: 'manual' });
    const setCookie = exchanged.headers.get('set-cookie') ?? '';
    const cookie = /quell_session=([0-9a-f]+)/.exec(setCookie);
    if (exchanged.status !== 303 || !cookie) throw new Error(`the token exchange answered ${exchanged.status} ${setCookie}`);
    const statePath = join(root, 'storage-state.json');
    writeFileSync(
      statePath,
      JSON.stringify({
        cookies: [
          {
            name: 'quell_session',
            value: cookie[1],
            domain: '127.0.0.1',
            path: '/',
            expires: -1,
            httpOnly: true,
            secure: false,
            sameSite: 'Strict',
          },
        ],
        origins: [],
      }),
    );
    process.env.QUELL_E2E = JSON.stringify({ address, origin, cookie: cookie[1], statePath, stderrPath, home });
  } catch (error) {
    await stop();
    throw error;
  }
  return stop;
}
