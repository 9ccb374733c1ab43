// A real FTP server for one browser test: the peers of the C++ transfer
// tests (tests/ftp), run through build/tests/ftp/peer/ftp_test_peer, which
// prints where the server listens and stops it when its input ends.
import { type ChildProcess, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

const REPO = resolve(__dirname, '..', '..');

export interface FtpPeer {
  port: number;
  user: string;
  password: string;
  /** The folder the login lands in, on this machine's disk. */
  root: string;
  /** The remote path of `root` (vsftpd sessions are not jailed, the scripted server's are). */
  remoteRoot: string;
  /** The CA the server's certificate was signed by. */
  caFile: string;
  /** The commands the scripted server received, the password masked. */
  commands(): string[];
  stop(): Promise<void>;
}

function peerBinary(): string {
  return join(process.env.QUELLSTONE_BUILD_DIR ?? join(REPO, 'build'), 'tests', 'ftp', 'peer', 'ftp_test_peer');
}

/** Thrown when the peer cannot run on this machine (vsftpd missing, not root). */
export class FtpPeerUnavailable extends Error {}

export async function startFtpPeer(kind: 'scripted' | 'vsftpd', args: string[] = []): Promise<FtpPeer> {
  const child: ChildProcess = spawn(peerBinary(), [kind, ...args], {
    env: { ...process.env, QUELLSTONE_SOURCE_DIR: REPO },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  let output = '';
  child.stderr?.on('data', (chunk) => (output += chunk));
  const exited = new Promise<void>((done) => child.once('exit', () => done()));
  const ready = await new Promise<Record<string, string | number>>((done, fail) => {
    let seen = '';
    const timer = setTimeout(() => fail(new Error(`ftp_test_peer ${kind} did not start: ${output}`)), 30_000);
    child.stdout?.on('data', (chunk) => {
      seen += chunk;
      const line = seen.split('\n')[0];
      if (seen.includes('\n')) {
        clearTimeout(timer);
        done(JSON.parse(line));
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      fail(code === 77 ? new FtpPeerUnavailable(output.trim()) : new Error(`ftp_test_peer ${kind} ended with ${code}: ${output}`));
    });
  });
  const root = String(ready.root);
  return {
    port: Number(ready.port),
    user: String(ready.user),
    password: String(ready.password),
    root,
    remoteRoot: String(ready.remote_root),
    caFile: String(ready.ca_file),
    commands: () => {
      try {
        return readFileSync(join(root, '..', 'commands.log'), 'utf8').split('\n').filter(Boolean);
      } catch {
        return [];
      }
    },
    async stop() {
      child.stdin?.end();
      const forced = setTimeout(() => child.kill('SIGKILL'), 10_000);
      await exited;
      clearTimeout(forced);
    },
  };
}
