// Commands and events through the page's bridge in a real browser, against
// `quellstone --serve`.
import type { Page } from '@playwright/test';
import { expect, serveRun, test } from './serve';

interface Settled {
  ok: boolean;
  value: unknown;
}

function call(page: Page, cmd: string, args?: Record<string, unknown>): Promise<Settled> {
  return page.evaluate(
    async ([cmd, args]) => {
      const bridge = (window as unknown as { __QUELL__: { invoke(c: string, a?: unknown): Promise<unknown> } }).__QUELL__;
      try {
        return { ok: true, value: await bridge.invoke(cmd, args ?? undefined) };
      } catch (error) {
        return { ok: false, value: error };
      }
    },
    [cmd, args ?? null] as const,
  );
}

// Emits from a runtime worker through the serve-mode test hook.
async function emitFromWorker(page: Page, event: string, payload: unknown): Promise<void> {
  const status = await page.evaluate(
    async ([event, payload]) =>
      (await fetch('/__quell/test/emit', { method: 'POST', body: JSON.stringify({ event, payload }) })).status,
    [event, payload] as const,
  );
  expect(status).toBe(204);
}

test('the start page mounts the interface without policy violations', async ({ page }) => {
  await page.addInitScript(() => {
    const w = window as unknown as { __violations: string[] };
    w.__violations = [];
    document.addEventListener('securitypolicyviolation', (e) => w.__violations.push(`${e.violatedDirective} ${e.blockedURI}`));
  });
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(serveRun().origin + '/');
  await expect(page).toHaveTitle('Quellstone');
  await expect.poll(() => page.evaluate(() => document.getElementById('root')?.childElementCount ?? 0)).toBeGreaterThan(0);
  // The start script is gone from the page's globals once the bridge took it.
  expect(await page.evaluate(() => '__QUELL_INIT__' in window)).toBe(false);
  expect(await page.evaluate(() => (window as unknown as { __violations: string[] }).__violations)).toEqual([]);
  expect(errors).toEqual([]);
});

test('synchronous, asynchronous and unknown commands answer with their exact texts', async ({ appPage }) => {
  const cases: Array<[string, Record<string, unknown> | undefined, Settled]> = [
    ['get_app_version', undefined, { ok: true, value: '619262' }],
    [
      'list_directory',
      {},
      {
        ok: false,
        value: 'invalid args `path` for command `list_directory`: command list_directory missing required key path',
      },
    ],
    ['is_connected', {}, { ok: true, value: false }],
    [
      'scan_directory',
      { folderpath: '/tmp' },
      {
        ok: false,
        value: 'invalid args `folderPath` for command `scan_directory`: command scan_directory missing required key folderPath',
      },
    ],
    [
      'connect_ftp',
      { host: 'h', port: 70000 },
      { ok: false, value: 'invalid args `port` for command `connect_ftp`: invalid value: integer `70000`, expected u16' },
    ],
    ['nope', {}, { ok: false, value: 'Command nope not found' }],
    ['GET_APP_VERSION', {}, { ok: false, value: 'Command GET_APP_VERSION not found' }],
    ['get_app_version ', {}, { ok: false, value: 'Command get_app_version  not found' }],
    ['plugin:process|restart', {}, { ok: false, value: 'Command plugin:process|restart not allowed by ACL' }],
    ['plugin:shell|execute', {}, { ok: false, value: 'Command plugin:shell|execute not allowed by ACL' }],
  ];
  for (const [cmd, args, expected] of cases) {
    expect(await call(appPage, cmd, args), cmd).toEqual(expected);
  }
  const port = await call(appPage, 'get_video_server_port');
  expect(port.ok).toBe(true);
  expect(port.value).toBeGreaterThan(0);
});

test('plug-in commands reach their plug-ins through the bridge', async ({ appPage }) => {
  expect(await call(appPage, 'plugin:app|version')).toEqual({ ok: true, value: '4.2.0' });
  const home = await call(appPage, 'plugin:path|resolve_directory', { directory: 'home' });
  expect(home.ok).toBe(true);
  expect(home.value).toMatch(/^\//);
});

test('an event emitted from a worker reaches its listeners and unlisten stops it', async ({ appPage }) => {
  await appPage.evaluate(async () => {
    const w = window as unknown as {
      __QUELL__: { listen(e: string, h: (e: unknown) => void): Promise<() => Promise<void>> };
      seen: unknown[];
      stopFirst: () => Promise<void>;
      stopSecond: () => Promise<void>;
    };
    w.seen = [];
    w.stopFirst = await w.__QUELL__.listen('quell-e2e', (e) => w.seen.push({ first: e }));
    w.stopSecond = await w.__QUELL__.listen('quell-e2e', (e) => w.seen.push({ second: e }));
  });
  const seen = () => appPage.evaluate(() => (window as unknown as { seen: Array<Record<string, { payload: { n: number }; id: number; event: string }>> }).seen);
  // Outside text that would break a script joined in raw.
  const text = 'a\u2028b\u2029c</script>"\');//\\ 📷';
  await emitFromWorker(appPage, 'quell-e2e', { text, n: 1 });
  await expect.poll(async () => (await seen()).length).toBe(2);
  const [first, second] = await seen();
  expect(first.first).toMatchObject({ event: 'quell-e2e', payload: { text, n: 1 } });
  expect(second.second).toMatchObject({ event: 'quell-e2e', payload: { text, n: 1 } });
  expect(typeof first.first.id).toBe('number');
  expect(first.first.id).not.toBe(second.second.id);

  await appPage.evaluate(() => (window as unknown as { stopFirst: () => Promise<void> }).stopFirst());
  await emitFromWorker(appPage, 'quell-e2e', { n: 2 });
  await expect.poll(async () => (await seen()).length).toBe(3);
  expect((await seen())[2].second.payload.n).toBe(2);

  await appPage.evaluate(() => (window as unknown as { stopSecond: () => Promise<void> }).stopSecond());
  await emitFromWorker(appPage, 'quell-e2e', { n: 3 });
  // Nothing may arrive; give a delivery time to show up if it were sent.
  await appPage.waitForTimeout(500);
  expect(await seen()).toHaveLength(3);
});

test('a page gets only the events of names it listens to', async ({ appPage }) => {
  await appPage.evaluate(async () => {
    const w = window as unknown as { __QUELL__: { listen(e: string, h: (e: unknown) => void): Promise<unknown> }; got: unknown[] };
    w.got = [];
    await w.__QUELL__.listen('upload-log', (e) => w.got.push(e));
  });
  await emitFromWorker(appPage, 'upload-progress', { percentage: 5 });
  await emitFromWorker(appPage, 'upload-log', { message: 'Connected', log_type: 'info' });
  await expect
    .poll(() => appPage.evaluate(() => (window as unknown as { got: unknown[] }).got))
    .toEqual([{ event: 'upload-log', payload: { message: 'Connected', log_type: 'info' }, id: expect.any(Number) }]);
});
