// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => {
  const secrets = new Map<string, string>();
  return {
    secrets,
    failSave: false,
    secureStorage: {
      read: vi.fn(async (account: string) => secrets.get(account) ?? null),
      save: vi.fn(async (account: string, password: string) => {
        if (native.failSave) throw 'secure storage failed: locked';
        secrets.set(account, password);
      }),
    },
  };
});
vi.mock('./native', () => native);

import { CONNECTION_KEY, readStoredCredentials, saveConnection } from './credentials';

const stored = () => JSON.parse(localStorage.getItem(CONNECTION_KEY) ?? 'null');

beforeEach(() => {
  localStorage.clear();
  native.secrets.clear();
  native.failSave = false;
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('stored credentials', () => {
  it('Connect & Save keeps the password out of local storage', async () => {
    await saveConnection({ host: 'ftp.firm.example', port: '4001', username: 'ana', password: 's3cret', tlsMode: 'explicit' });
    expect(stored()).toEqual({ host: 'ftp.firm.example', port: '4001', username: 'ana', tlsMode: 'explicit' });
    expect(localStorage.getItem(CONNECTION_KEY)).not.toContain('s3cret');
    expect(await readStoredCredentials('ftp.firm.example')).toEqual({ username: 'ana', password: 's3cret' });
  });

  it.each([
    // [what secure storage holds, whether saving fails, password read, password left in the key]
    ['nothing', null, false, 'old-pass', false],
    ['a password already', 'kept-pass', false, 'kept-pass', false],
    ['nothing, and saving fails', null, true, 'old-pass', true],
  ] as const)('an old password in the key with %s', async (_case, held, failSave, password, leftInKey) => {
    const account = 'ftp:ana@ftp.old.example';
    if (held) native.secrets.set(account, held);
    native.failSave = failSave;
    localStorage.setItem(CONNECTION_KEY, JSON.stringify({ host: 'ftp.old.example', port: 21, username: 'ana', password: 'old-pass', tlsMode: 'plain' }));

    expect(await readStoredCredentials('ftp.firm.example')).toEqual({ username: 'ana', password });
    expect('password' in stored()).toBe(leftInKey);
    expect(stored()).toMatchObject({ host: 'ftp.old.example', port: 21, username: 'ana', tlsMode: 'plain' });
    expect(native.secrets.get(account)).toBe(failSave ? undefined : password);
  });

  it('reads nothing from a missing or corrupt key', async () => {
    expect(await readStoredCredentials('h')).toEqual({ username: '', password: '' });
    localStorage.setItem(CONNECTION_KEY, '{not json');
    expect(await readStoredCredentials('h')).toEqual({ username: '', password: '' });
  });
});
