// Serve mode answers what needs a person in the page that asked: dialogs,
// the file chooser and notices, each request only by its own page's socket.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { request as httpRequest } from 'node:http';
import type { BrowserContext, Page } from '@playwright/test';
import { expect, test } from './fakes/appFixture';

type Bridge = { invoke(command: string, args?: unknown): Promise<unknown> };

/** Sends a plug-in command from the page and hands back the pending answer. */
function call(page: Page, command: string, args: unknown) {
  return page.evaluate(
    ([c, a]) => (window as unknown as { __QUELL__: Bridge }).__QUELL__.invoke(c as string, a),
    [command, args] as const,
  );
}

test('a confirm answered in the page reaches the native call, its text shown as plain text', async ({ page, openApp }) => {
  await openApp();
  const answer = call(page, 'plugin:dialog|confirm', {
    message: 'Delete <b>12 Elm St</b>?\nThis cannot be undone.',
    title: 'Delete slot',
    kind: 'warning',
    okButtonLabel: 'Delete',
    cancelButtonLabel: 'Keep',
  });
  const dialog = page.getByRole('alertdialog');
  await expect(dialog).toContainText('Delete slot');
  await expect(dialog.locator('.prompt-message')).toHaveText('Delete <b>12 Elm St</b>?\nThis cannot be undone.');
  await expect(dialog.locator('b')).toHaveCount(0);
  await dialog.getByRole('button', { name: 'Delete' }).click();
  expect(await answer).toBe(true);
  await expect(dialog).toHaveCount(0);
});

test('Escape dismisses each kind of dialog with its native answer', async ({ page, openApp }) => {
  await openApp();
  const cases: Array<[string, unknown, unknown]> = [
    ['plugin:dialog|message', { message: 'Saved', okButtonLabel: 'Great' }, 'Great'],
    ['plugin:dialog|ask', { message: 'Go?' }, false],
    ['plugin:dialog|confirm', { message: 'Sure?' }, false],
    ['plugin:dialog|open', { options: {} }, null],
    ['plugin:dialog|save', { options: {} }, null],
  ];
  for (const [command, args, dismissed] of cases) {
    const answer = call(page, command, args);
    const modal = page.locator('[data-prompt]');
    await expect(modal).toHaveCount(1);
    // Focus moved into the dialog, and Tab keeps it there.
    await expect.poll(() => page.evaluate(() => !!document.activeElement?.closest('[data-prompt]'))).toBe(true);
    for (let i = 0; i < 6; i++) await page.keyboard.press('Tab');
    expect(await page.evaluate(() => !!document.activeElement?.closest('[data-prompt]'))).toBe(true);
    await page.keyboard.press('Escape');
    expect(await answer).toEqual(dismissed);
    await expect(modal).toHaveCount(0);
  }
  // The page's alert shows a message and returns at once.
  await page.evaluate(() => window.alert('Upload finished'));
  await expect(page.getByRole('dialog')).toContainText('Upload finished');
  await page.getByRole('button', { name: 'Ok' }).click();
  await expect(page.getByRole('dialog')).toHaveCount(0);
});

/** A command sent as page `pageId` would send it, from outside the browser. */
function postAs(origin: string, cookie: string, start: { key: string; page: string }, command: string, args: unknown) {
  return new Promise<{ marker: string | undefined; body: string }>((resolve, reject) => {
    const body = JSON.stringify(args);
    const url = new URL(`/ipc/${encodeURIComponent(command)}`, origin);
    const req = httpRequest(
      {
        host: url.hostname,
        port: url.port,
        path: url.pathname,
        method: 'POST',
        headers: {
          Host: url.host,
          Origin: origin,
          Cookie: cookie,
          'Content-Type': 'application/json',
          'Content-Length': Buffer.byteLength(body),
          'Quell-Invoke-Key': start.key,
          'Quell-Page': start.page,
          'Quell-Callback': '1',
          'Quell-Error': '2',
        },
      },
      (res) => {
        let text = '';
        res.on('data', (chunk) => (text += chunk));
        res.on('end', () => resolve({ marker: res.headers['quell-answer'] as string | undefined, body: text }));
      },
    );
    req.on('error', reject);
    req.end(body);
  });
}

/** Opens a page of the app and reads the start values it was given. */
async function openPage(context: BrowserContext, origin: string) {
  const page = await context.newPage();
  const requestIds: string[] = [];
  page.on('websocket', (ws) =>
    ws.on('framereceived', (frame) => {
      const data = String(frame.payload);
      if (data.includes('"request"')) requestIds.push(JSON.parse(data).request.id);
    }),
  );
  const started = page.waitForResponse((r) => r.url().endsWith('/__quell/init.js'));
  await page.goto(origin + '/');
  const text = await (await started).text();
  await expect(page.locator('.app-root')).toBeVisible();
  const start = { key: /"key":"([0-9a-f]+)"/.exec(text)![1], page: /"page":"([0-9a-f]+)"/.exec(text)![1] };
  return { page, start, requestIds };
}

test('only the asking page answers its request, and a page closed with a dialog open dismisses it', async ({
  context,
  openApp,
}) => {
  const app = await openApp();
  const cookie = (await context.cookies(app.origin)).map((c) => `${c.name}=${c.value}`).join('; ');
  const asker = await openPage(context, app.origin);
  const other = await openPage(context, app.origin);

  const asked = postAs(app.origin, cookie, asker.start, 'plugin:dialog|ask', { message: 'Upload now?' });
  await expect(asker.page.getByRole('alertdialog')).toContainText('Upload now?');
  await expect(other.page.getByRole('alertdialog')).toHaveCount(0);
  await expect.poll(() => asker.requestIds.length).toBe(1);
  expect(other.requestIds).toHaveLength(0);

  // The other page knows the id and sends the answer on its own socket: not taken.
  await other.page.evaluate(async (id) => {
    const start = await (await fetch('/__quell/init.js')).text();
    const ws = new WebSocket(`/events?page=${/"page":"([0-9a-f]+)"/.exec(start)![1]}`);
    await new Promise((resolve) => (ws.onopen = resolve));
    ws.send(JSON.stringify({ answer: id, value: true }));
    await new Promise((resolve) => setTimeout(resolve, 300));
    ws.close();
  }, asker.requestIds[0]);
  await expect(asker.page.getByRole('alertdialog')).toBeVisible();

  // The asking page goes away: the call is settled as dismissed.
  await asker.page.close();
  expect(await asked).toEqual({ marker: 'ok', body: 'false' });

  // A call naming a page without an open socket is dismissed at once.
  expect(await postAs(app.origin, cookie, asker.start, 'plugin:dialog|confirm', { message: 'Gone?' })).toEqual({
    marker: 'ok',
    body: 'false',
  });
  // The other page is unaffected and still answers its own.
  const mine = postAs(app.origin, cookie, other.start, 'plugin:dialog|message', { message: 'Hi', okButtonLabel: 'Fine' });
  await other.page.getByRole('button', { name: 'Fine' }).click();
  expect(await mine).toEqual({ marker: 'ok', body: '"Fine"' });
});

test('a page whose connection closes says so', async ({ page, openApp }) => {
  const app = await openApp();
  await expect(page.getByText('Connection to Quellstone lost — reload')).toHaveCount(0);
  await app.stop();
  await expect(page.getByRole('alert').filter({ hasText: 'Connection to Quellstone lost — reload' })).toBeVisible();
});

test.describe('the file chooser', () => {
  let root: string;
  test.beforeEach(() => {
    root = mkdtempSync(join(tmpdir(), 'quell-chooser-'));
    mkdirSync(join(root, 'Shoots', 'House 1'), { recursive: true });
    mkdirSync(join(root, '.cache'));
    writeFileSync(join(root, 'a.jpg'), 'x');
    writeFileSync(join(root, 'b.txt'), 'x');
    writeFileSync(join(root, '.hidden.jpg'), 'x');
  });
  test.afterEach(() => rmSync(root, { recursive: true, force: true }));

  test('picks a folder and files, honouring the default path, filters and hidden entries', async ({ page, openApp }) => {
    await openApp();
    const chooser = page.locator('[data-prompt="chooser"]');
    const entries = chooser.getByRole('list', { name: 'Entries' }).getByRole('button');

    const folder = call(page, 'plugin:dialog|open', { options: { directory: true, defaultPath: root, title: 'Output folder' } });
    await expect(chooser).toContainText('Output folder');
    await expect(entries).toHaveText(['Shoots']);
    await entries.filter({ hasText: 'Shoots' }).dblclick();
    await expect(entries).toHaveText(['House 1']);
    await entries.filter({ hasText: 'House 1' }).click();
    await chooser.getByRole('button', { name: 'Select' }).click();
    expect(await folder).toBe(join(root, 'Shoots', 'House 1'));

    const files = call(page, 'plugin:dialog|open', {
      options: { multiple: true, defaultPath: root, filters: [{ name: 'Images', extensions: ['jpg'] }] },
    });
    await expect(entries).toHaveText(['.cache', 'Shoots', 'a.jpg'].filter((n) => !n.startsWith('.')));
    await chooser.getByLabel('Show hidden').check();
    await expect(entries).toHaveText(['.cache', 'Shoots', '.hidden.jpg', 'a.jpg']);
    await entries.filter({ hasText: /^a\.jpg$/ }).click();
    await entries.filter({ hasText: '.hidden.jpg' }).click();
    await chooser.getByRole('button', { name: 'Open' }).click();
    expect(await files).toEqual([join(root, 'a.jpg'), join(root, '.hidden.jpg')]);

    // A typed path goes to that folder; one that cannot be listed shows its error in the chooser.
    const typed = call(page, 'plugin:dialog|open', { options: { defaultPath: join(root, 'b.txt') } });
    await expect(entries.filter({ hasText: 'b.txt' })).toHaveAttribute('aria-pressed', 'true');
    await chooser.getByLabel('Location').fill(join(root, 'b.txt', 'inside'));
    await chooser.getByLabel('Location').press('Enter');
    await expect(chooser.getByRole('alert')).toContainText('No such folder or file');
    await chooser.getByRole('button', { name: 'Cancel' }).click();
    expect(await typed).toBeNull();
  });

  test('a save asks before overwriting, as the native picker does', async ({ page, openApp }) => {
    await openApp();
    const chooser = page.locator('[data-prompt="chooser"]');
    const saved = call(page, 'plugin:dialog|save', { options: { defaultPath: join(root, 'a.jpg') } });
    await expect(chooser.getByLabel('Name')).toHaveValue('a.jpg');
    await chooser.getByRole('button', { name: 'Save' }).click();
    const question = page.locator('[data-prompt="overwrite"]');
    await expect(question).toContainText('A file named “a.jpg” already exists. Do you want to replace it?');
    await page.keyboard.press('Escape');
    await expect(question).toHaveCount(0);
    await expect(chooser).toBeVisible();
    await chooser.getByLabel('Name').fill('new.jpg');
    await chooser.getByRole('button', { name: 'Save' }).click();
    expect(await saved).toBe(join(root, 'new.jpg'));

    const replaced = call(page, 'plugin:dialog|save', { options: { defaultPath: join(root, 'b.txt') } });
    await chooser.getByRole('button', { name: 'Save' }).click();
    await question.getByRole('button', { name: 'Replace' }).click();
    expect(await replaced).toBe(join(root, 'b.txt'));
  });
});

test('a notification without the browser\'s permission shows as a notice in the page', async ({ page, openApp }) => {
  await openApp();
  expect(await page.evaluate(() => Notification.permission)).not.toBe('granted');
  // Outside a click the browser is never asked; the page's own notice needs no permission.
  expect(await page.evaluate(() => new Promise((r) => setTimeout(() => r(Notification.requestPermission()), 5500)))).toBe(
    'granted',
  );
  await page.evaluate(() => new Notification('Shoot moved', { body: '12 Elm St now at 9:30am' }));
  const toast = page.locator('[data-notice="toast"]');
  await expect(toast).toContainText('Shoot moved');
  await expect(toast).toContainText('12 Elm St now at 9:30am');
});

/** WCAG contrast of each button's text against its own background, lowest first. */
function buttonContrasts(page: Page, selector: string) {
  return page.locator(selector).evaluateAll((buttons) => {
    const rgb = (text: string) => (text.match(/[\d.]+/g) ?? []).map(Number);
    const luminance = ([r, g, b]: number[]) => {
      const channel = (c: number) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
      return 0.2126 * channel(r!) + 0.7152 * channel(g!) + 0.0722 * channel(b!);
    };
    // A transparent button shows the panel behind it.
    const backgroundOf = (el: Element | null): number[] => {
      for (; el; el = el.parentElement) {
        const colour = rgb(getComputedStyle(el).backgroundColor);
        if (colour.length === 3 || colour[3]! > 0) return colour;
      }
      return [255, 255, 255];
    };
    return buttons.map((button) => {
      const [a, b] = [luminance(rgb(getComputedStyle(button).color)), luminance(backgroundOf(button))];
      return { label: button.textContent, ratio: (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05) };
    });
  });
}

for (const darkMode of [false, true]) {
  test(`every button of the in-page dialogs is readable in the ${darkMode ? 'dark' : 'light'} theme`, async ({ page, openApp }) => {
    await openApp({ dataFiles: { '.settings.dat': JSON.stringify({ darkMode }) } });
    await expect(page.locator('.app-root')).toHaveCSS('background-color', darkMode ? 'rgb(30, 30, 30)' : 'rgb(255, 255, 255)');
    const cases: Array<[string, unknown]> = [
      ['plugin:dialog|message', { message: 'Slot saved', title: 'Success', kind: 'info' }],
      ['plugin:dialog|ask', { message: 'Delete?', title: 'Confirm Delete', kind: 'warning', okButtonLabel: 'Delete' }],
      ['plugin:dialog|open', { options: { directory: true, defaultPath: tmpdir() } }],
    ];
    for (const [command, args] of cases) {
      const answer = call(page, command, args);
      await expect(page.locator('[data-prompt]')).toHaveCount(1);
      const contrasts = await buttonContrasts(page, '[data-prompt] .prompt-buttons button');
      expect(contrasts.length).toBeGreaterThan(0);
      // 3:1 is what the theme's own white-on-accent buttons reach.
      for (const c of contrasts) expect(c.ratio, `${command}: "${c.label}"`).toBeGreaterThanOrEqual(3);
      await page.keyboard.press('Escape');
      await answer;
    }
  });
}
