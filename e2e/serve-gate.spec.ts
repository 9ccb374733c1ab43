// Serve mode admits only the served page: the session cookie, the server's
// own Host, the page's own Origin and the per-launch key.
import { expect, launchKey, pageHeaders, port, raw, serveRun, serveStderr, test } from './serve';

test('requests without the session cookie are refused', async () => {
  for (const [method, path] of [
    ['GET', '/'],
    ['GET', '/__quell/init.js'],
    ['GET', '/assets/'],
    ['POST', '/ipc/get_app_version'],
  ]) {
    const answer = await raw(method, path, pageHeaders({ Cookie: 'quell_session=0000' }));
    expect(answer.status, `${method} ${path}`).toBe(403);
    const none = await raw(method, path, { Host: `127.0.0.1:${port()}` });
    expect(none.status, `${method} ${path}`).toBe(403);
    expect(none.body).not.toContain('"key"');
  }
});

test('the printed token admits one browser only', async () => {
  const again = await raw('GET', new URL(serveRun().address).pathname + new URL(serveRun().address).search, {
    Host: `127.0.0.1:${port()}`,
  });
  expect(again.status).toBe(403);
  expect(again.headers['set-cookie']).toBeUndefined();
  // With the cookie the same address just leads home.
  const withCookie = await raw('GET', '/' + new URL(serveRun().address).search, pageHeaders());
  expect(withCookie.status).toBe(303);
  expect(withCookie.headers.location).toBe('/');
});

test('a wrong Host is refused even with the cookie', async () => {
  for (const host of ['evil.example', `evil.example:${port()}`, `127.0.0.1:${port() + 1}`, '127.0.0.1']) {
    const answer = await raw('POST', '/ipc/get_app_version', pageHeaders({ Host: host }), '{}');
    expect(answer.status, host).toBe(403);
  }
  const local = await raw('GET', '/', pageHeaders({ Host: `localhost:${port()}` }));
  expect(local.status).toBe(200);
});

test('a foreign Origin is refused, for commands and for the event socket', async () => {
  const key = await launchKey();
  for (const origin of ['http://evil.example', `http://localhost:${port()}`, 'null', `https://127.0.0.1:${port()}`]) {
    const answer = await raw('POST', '/ipc/get_app_version', pageHeaders({ Origin: origin, 'Quell-Invoke-Key': key }), '{}');
    expect(answer.status, origin).toBe(403);
    expect(answer.headers['quell-answer']).toBeUndefined();
  }
  const upgrade = {
    Connection: 'Upgrade',
    Upgrade: 'websocket',
    'Sec-WebSocket-Version': '13',
    'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==',
  };
  const foreign = await raw('GET', '/events?page=x', pageHeaders({ ...upgrade, Origin: 'http://evil.example' }));
  expect(foreign.status).toBe(403);
  const unknownPage = await raw('GET', '/events?page=not-issued', pageHeaders(upgrade));
  expect(unknownPage.status).toBe(403);
});

test('a wrong per-launch key is not dispatched and its call is rejected', async () => {
  const key = await launchKey();
  const before = serveStderr();
  const answer = await raw('POST', '/ipc/get_app_version', pageHeaders({ 'Quell-Invoke-Key': 'not-the-key' }), '{}');
  expect(answer.status).toBe(200);
  expect(answer.headers['quell-answer']).toBe('error');
  expect(JSON.parse(answer.body)).toBe('Command get_app_version refused: the per-launch key did not match');
  await expect.poll(() => serveStderr().length).toBeGreaterThan(before.length);
  const added = serveStderr().slice(before.length);
  expect(added.trim().split('\n')).toHaveLength(1);
  expect(added).not.toContain(key);
  expect(added).not.toContain('not-the-key');

  const right = await raw('POST', '/ipc/get_app_version', pageHeaders({ 'Quell-Invoke-Key': key }), '{}');
  expect(right.headers['quell-answer']).toBe('ok');
  expect(JSON.parse(right.body)).toBe('619262');
});

test('the start page carries a policy that admits its own server and socket', async () => {
  const page = await raw('GET', '/', pageHeaders());
  const policy = String(page.headers['content-security-policy']);
  const connect = policy.split('; ').find((d) => d.startsWith('connect-src ')) ?? '';
  expect(connect.split(' ')).toEqual(expect.arrayContaining(["'self'", `ws://127.0.0.1:${port()}`]));
  expect(policy).toMatch(/style-src 'self' 'nonce-\d+'/);
  expect(page.body).toContain('<script src="/__quell/init.js"></script>');
  const script = await raw('GET', '/__quell/init.js', pageHeaders());
  expect(script.headers['cache-control']).toBe('no-store');
});
