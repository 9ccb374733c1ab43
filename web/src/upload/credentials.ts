// The saved connection: "uploadTab_connection" keeps {host, port, username,
// tlsMode}; the password lives in secure storage under "ftp:<user>@<host>",
// never in local storage.
import { readJson, writeText } from '../session/localStore';
import { secureStorage } from './native';

export const CONNECTION_KEY = 'uploadTab_connection';

export interface ConnectionForm {
  host: string;
  port: string;
  username: string;
  password: string;
  tlsMode: string;
}

export interface StoredCredentials {
  username: string;
  password: string;
}

function account(username: string, host: string): string {
  return `ftp:${username}@${host}`;
}

function writeConnection(value: { host: unknown; port: unknown; username: unknown; tlsMode: unknown }): void {
  writeText(CONNECTION_KEY, JSON.stringify({ host: value.host, port: value.port, username: value.username, tlsMode: value.tlsMode }));
}

async function readSecret(name: string): Promise<string | null> {
  try {
    return await secureStorage.read(name);
  } catch (error) {
    console.error('Failed to read the FTP password:', error);
    return null;
  }
}

/**
 * The user name and password saved last. A password left inside the stored
 * object by older versions moves to secure storage; it leaves the key only
 * once secure storage holds it, and a password secure storage already keeps wins.
 */
export async function readStoredCredentials(firmHost: string): Promise<StoredCredentials> {
  const stored = readJson(CONNECTION_KEY);
  if (!stored || typeof stored !== 'object' || Array.isArray(stored)) return { username: '', password: '' };
  const saved = stored as Record<string, unknown>;
  const username = typeof saved.username === 'string' ? saved.username : '';
  const host = typeof saved.host === 'string' && saved.host !== '' ? saved.host : firmHost;
  const name = account(username, host);
  const kept = await readSecret(name);
  if (!('password' in saved)) return { username, password: kept ?? '' };

  const old = typeof saved.password === 'string' ? saved.password : '';
  if (kept !== null && kept !== '') {
    writeConnection(saved as never);
    return { username, password: kept };
  }
  if (old === '') {
    writeConnection(saved as never);
    return { username, password: '' };
  }
  try {
    await secureStorage.save(name, old);
    writeConnection(saved as never);
  } catch (error) {
    // Kept where it was until secure storage takes it.
    console.error('Failed to move the FTP password to secure storage:', error);
  }
  return { username, password: old };
}

/** Connect & Save: the form's connection without its password, the password in secure storage. */
export async function saveConnection(form: ConnectionForm): Promise<void> {
  writeConnection(form);
  try {
    await secureStorage.save(account(form.username, form.host), form.password);
  } catch (error) {
    console.error('Failed to save the FTP password:', error);
  }
}
