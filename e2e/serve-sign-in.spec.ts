// Google sign-in in serve mode: the loopback flow runs as in a window, the
// page opens the sign-in page in a new tab, and the terminal prints its
// address. The loopback port is fixed (3456), so this spec runs alone: it
// waits while another run holds the port.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { expect, test } from './fakes/appFixture';

const LOOPBACK_PORT = 3456;

test.use({
  launchOptions: {
    executablePath: execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
    args: ['--disable-gpu', '--no-first-run'],
    ignoreDefaultArgs: ['--disable-popup-blocking'],
  },
});
test.describe.configure({ mode: 'serial' });

async function waitForFreePort(port: number, timeoutMs: number): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const free = await new Promise<boolean>((resolve) => {
      const probe = createServer();
      probe.once('error', () => resolve(false));
      probe.listen(port, '127.0.0.1', () => probe.close(() => resolve(true)));
    });
    if (free) return;
    if (Date.now() > deadline) throw new Error(`port ${port} stayed busy`);
    await new Promise((resolve) => setTimeout(resolve, 1000));
  }
}

test('the page opens the sign-in page and the loopback sign-in finishes', async ({ page, context, notify, openApp }) => {
  test.setTimeout(120_000);
  const callback = `http://127.0.0.1:${LOOPBACK_PORT}/?token=refresh-1&access=access-1&email=pat%40firm.net&firstName=Pat&lastName=Lee`;
  notify.handler = (request) =>
    request.path === '/auth/google'
      ? { status: 200, contentType: 'text/html', body: `<meta http-equiv="refresh" content="0;url=${callback}">` }
      : { status: 200, body: '{}', contentType: 'application/json' };
  const app = await openApp({ osType: 'linux' });

  for (let attempt = 1; ; attempt++) {
    await waitForFreePort(LOOPBACK_PORT, 60_000);
    const tab = context.waitForEvent('page', { timeout: 10_000 }).catch(() => null);
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    const signIn = await tab;
    if (signIn) {
      await signIn.waitForURL(/127\.0\.0\.1:3456/);
      await expect(signIn.getByText('Authentication Successful!')).toBeVisible();
      break;
    }
    // Another run took the port between the probe and the bind: try again.
    expect(app.output()).toContain('Failed to bind to port 3456');
    if (attempt === 5) throw new Error('the loopback port stayed busy');
  }

  await expect(page.getByRole('button', { name: 'Logout' })).toBeVisible();
  const auth = notify.requests.find((r) => r.path === '/auth/google');
  expect(auth).toBeDefined();
  expect(app.output()).toMatch(/Sign in with Google at: http:\/\/127\.0\.0\.1:\d+\/auth\/google\?user=[0-9a-f-]+&flow=loopback/);
  expect(app.output()).not.toContain('refresh-1');
  expect(app.output()).not.toContain('access-1');
  const token = JSON.parse(readFileSync(join(app.configDir, 'token.json'), 'utf8'));
  expect(token[0].token.refresh_token).toBe('refresh-1');
  await expect(page.locator('[data-notice="link"]')).toContainText('Sign in with Google in a new tab');
});
