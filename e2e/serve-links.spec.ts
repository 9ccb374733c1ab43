// Links in serve mode open in a new tab of the page's browser (which blocks
// popups here as a user's browser does); a blocked tab leaves a notice with
// the address, and a local path a notice with a copy button.
import { execFileSync } from 'node:child_process';
import type { Page } from '@playwright/test';
import { expect, test } from './fakes/appFixture';

test.use({
  launchOptions: {
    executablePath: execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
    args: ['--disable-gpu', '--no-first-run'],
    ignoreDefaultArgs: ['--disable-popup-blocking'],
  },
});

type Bridge = { invoke(command: string, args?: unknown): Promise<unknown> };

/** A button in the page that sends `command` when clicked, as a screen's link does. */
async function addButton(page: Page, command: string, args: unknown): Promise<void> {
  await page.evaluate(
    ([c, a]) => {
      const button = document.createElement('button');
      button.id = 'e2e-link';
      button.textContent = 'open it';
      button.style.cssText = 'position:fixed;top:0;left:0;z-index:99999';
      button.onclick = () => void (window as unknown as { __QUELL__: Bridge }).__QUELL__.invoke(c as string, a);
      document.body.append(button);
    },
    [command, args] as const,
  );
}

test('a link opens in a new tab after its click; without one the browser blocks it and a notice shows it', async ({
  page,
  context,
  notify,
  openApp,
}) => {
  const app = await openApp();
  const target = `${notify.origin}/listing?id=7`;

  await addButton(page, 'plugin:opener|open_url', { url: target });
  const [tab] = await Promise.all([context.waitForEvent('page'), page.locator('#e2e-link').click()]);
  await tab.waitForURL(target);
  expect(await tab.evaluate(() => window.opener)).toBeNull();
  await tab.close();

  // Long after any click (the browser's user activation lasts five seconds):
  // the browser blocks the tab, and the page offers the address instead.
  const opened = page.evaluate(
    (url) =>
      new Promise((resolve, reject) =>
        setTimeout(
          () => (window as unknown as { __QUELL__: Bridge }).__QUELL__.invoke('plugin:shell|open', { path: url }).then(resolve, reject),
          5500,
        ),
      ),
    target,
  );
  expect(await opened).toBeNull();
  const notice = page.locator('[data-notice="link"]');
  await expect(notice).toContainText('The browser kept this link from opening');
  expect(context.pages()).toHaveLength(1);
  const link = notice.getByRole('link', { name: target });
  await expect(link).toHaveAttribute('target', '_blank');
  const [again] = await Promise.all([context.waitForEvent('page'), link.click()]);
  await again.waitForURL(target);

  // open_app_url's web fallback goes the same way; the native side starts nothing.
  await again.close();
  const fallback = `${notify.origin}/apps/cubicasa`;
  await addButton(page, 'open_app_url', { url: 'cubicasa://scan', fallbackUrl: fallback });
  const [store] = await Promise.all([context.waitForEvent('page'), page.locator('#e2e-link').last().click()]);
  await store.waitForURL(fallback);
  expect(app.output()).not.toContain('cubicasa://scan');
});

test('a local folder to open shows its path with a copy button', async ({ page, context, openApp }) => {
  const app = await openApp();
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: app.origin });
  await page.evaluate(
    (path) => (window as unknown as { __QUELL__: Bridge }).__QUELL__.invoke('plugin:opener|open_path', { path }),
    app.root,
  );
  const notice = page.locator('[data-notice="path"]');
  await expect(notice).toContainText(app.root);
  await notice.getByRole('button', { name: 'Copy' }).click();
  await expect(notice.getByRole('button', { name: 'Copied' })).toBeVisible();
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(app.root);
});

test('a link marked to open outside is followed by the browser itself', async ({ page, context, notify, openApp }) => {
  await openApp();
  const target = `${notify.origin}/gallery?q=12+Elm`;
  const sent: string[] = [];
  page.on('request', (request) => {
    if (request.url().includes('/ipc/')) sent.push(decodeURIComponent(new URL(request.url()).pathname));
  });
  await page.evaluate((href) => {
    const link = document.createElement('a');
    link.href = href;
    link.target = '_blank';
    link.textContent = 'gallery';
    link.style.cssText = 'position:fixed;top:0;left:0;z-index:99999';
    document.body.append(link);
  }, target);
  const [tab] = await Promise.all([context.waitForEvent('page'), page.getByRole('link', { name: 'gallery' }).click()]);
  await tab.waitForURL(target);
  expect(sent.filter((p) => p.includes('plugin:shell') || p.includes('plugin:opener'))).toEqual([]);
});
