// The upload screen in serve mode against real FTP servers started by each
// test (tests/ftp through ftp_test_peer): vsftpd with explicit TLS on the
// firm's port 4001 for auto-connect and the file operations, the scripted
// pyftpdlib server for stopped transfers and the idle logout.
import { randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page, Route } from '@playwright/test';
import { emitNativeEvent, expect, type OpenOptions, storageValue, test } from './fakes/appFixture';
import { type FtpPeer, FtpPeerUnavailable, startFtpPeer } from './fakes/ftpPeer';
import type { ServedApp } from './fakes/quellstoneServe';

const FIRM_PORT = '4001';

const pane = (page: Page, title: 'Local Device' | 'Remote Server') => page.getByRole('region', { name: title });
const row = (page: Page, title: 'Local Device' | 'Remote Server', name: string) =>
  pane(page, title).getByRole('listitem', { name, exact: true });

/** The transfer log's messages as the store keeps them. */
function logMessages(page: Page): Promise<string[]> {
  return page.evaluate(() => (JSON.parse(localStorage.getItem('uploadTab_logs') ?? '[]') as Array<{ message: string }>).map((e) => e.message));
}

async function waitForLog(page: Page, message: string | RegExp, timeout = 30_000): Promise<void> {
  await expect
    .poll(async () => (await logMessages(page)).some((m) => (typeof message === 'string' ? m === message : message.test(m))), {
      timeout,
      message: `log line ${message}`,
    })
    .toBe(true);
}

async function openUploadScreen(page: Page, openApp: (o?: OpenOptions) => Promise<ServedApp>, options: OpenOptions) {
  const app = await openApp(options);
  await page.getByRole('button', { name: 'Upload', exact: true }).click();
  await expect(page.getByTestId('upload-screen')).toBeVisible();
  return { app, home: join(app.root, 'home') };
}

async function connectThroughForm(page: Page, peer: FtpPeer): Promise<void> {
  const form = page.getByRole('form', { name: 'Connection' });
  await form.getByLabel('USERNAME').fill(peer.user);
  await form.getByLabel('PASSWORD').fill(peer.password);
  await form.getByRole('button', { name: 'Advanced Settings' }).click();
  await form.getByLabel('Protocol').selectOption('plain');
  await form.getByLabel('HOST').fill('127.0.0.1');
  await form.getByLabel('PORT').fill(String(peer.port));
  await form.getByRole('button', { name: 'Connect & Save' }).click();
  await expect(page.getByTestId('connection-label'), `connected; log: ${(await logMessages(page)).join(' | ')}`).toHaveText(
    '127.0.0.1',
  );
}

async function refreshLocal(page: Page): Promise<void> {
  await pane(page, 'Local Device').getByRole('button', { name: 'Refresh' }).click();
}

async function select(page: Page, title: 'Local Device' | 'Remote Server', name: string): Promise<void> {
  await pane(page, title).getByRole('checkbox', { name: `Select ${name}`, exact: true }).click();
}

async function nameDialog(page: Page, opener: () => Promise<void>, name: string, confirm: string): Promise<void> {
  await opener();
  const dialog = page.getByRole('dialog');
  await dialog.getByLabel('Name').fill(name);
  await dialog.getByRole('button', { name: confirm, exact: true }).click();
}

function writeRandom(path: string, bytes: number): Buffer {
  const data = randomBytes(bytes);
  writeFileSync(path, data);
  return data;
}

test.describe('against vsftpd on the firm port', () => {
  let peer: FtpPeer;
  test.beforeEach(async () => {
    try {
      peer = await startFtpPeer('vsftpd', ['--tls', 'explicit', '--port', FIRM_PORT]);
    } catch (error) {
      // As the C++ transfer tests do: skipped, with the reason, only where vsftpd cannot run.
      test.skip(error instanceof FtpPeerUnavailable, String(error));
      throw error;
    }
  });
  test.afterEach(async () => {
    await peer?.stop();
  });

  test('moves an old password to secure storage, auto-connects, and runs the file operations and a round trip', async ({
    page,
    openApp,
  }) => {
    test.setTimeout(120_000);
    const { home } = await openUploadScreen(page, openApp, {
      deployment: { ftp_host: '127.0.0.1', test_ca_file: peer.caFile },
      // Saved by an older version: another host and mode, and the password in the clear.
      storage: {
        uploadTab_connection: JSON.stringify({ host: '127.0.0.1', port: 21, username: peer.user, password: peer.password, tlsMode: 'plain' }),
      },
      dataFiles: { '.settings.dat': JSON.stringify({ uploadSpeedLimit: 8 }) },
    });
    await waitForLog(page, 'Auto-connected successfully.');
    await expect(page.getByTestId('connection-label')).toHaveText('127.0.0.1');
    const saved = await storageValue(page, 'uploadTab_connection');
    expect(saved).not.toContain(peer.password);
    expect(JSON.parse(saved!)).toEqual({ host: '127.0.0.1', port: 21, username: peer.user, tlsMode: 'plain' });

    // Down to the server's folder, one click per part.
    for (const part of peer.remoteRoot.split('/').filter(Boolean)) {
      await row(page, 'Remote Server', part).click();
    }
    await expect(pane(page, 'Remote Server').getByTestId('remote-path')).toHaveText(`\u200e${peer.remoteRoot}`);
    await expect(pane(page, 'Remote Server').getByText('Empty Folder')).toBeVisible();

    const remote = pane(page, 'Remote Server');
    await nameDialog(page, () => remote.getByRole('button', { name: 'New Folder' }).click(), '../escape', 'Create');
    await expect(page.getByRole('dialog').getByRole('alert')).toBeVisible();
    await page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).click();
    await nameDialog(page, () => remote.getByRole('button', { name: 'New Folder' }).click(), 'made', 'Create');
    await waitForLog(page, 'Created folder: made');
    expect(existsSync(join(peer.root, 'made'))).toBe(true);

    await select(page, 'Remote Server', 'made');
    await nameDialog(page, () => row(page, 'Remote Server', 'made').getByTitle('Rename').click(), 'renamed', 'Rename');
    await waitForLog(page, 'Renamed to renamed');
    expect(existsSync(join(peer.root, 'renamed'))).toBe(true);
    await select(page, 'Remote Server', 'renamed');
    await remote.getByRole('button', { name: 'Delete' }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Delete', exact: true }).click();
    await waitForLog(page, 'Deleted remote: renamed');
    expect(existsSync(join(peer.root, 'renamed'))).toBe(false);

    // A tree: two files at the top, one a folder deeper.
    mkdirSync(join(home, 'shoot', 'sub'), { recursive: true });
    const tree = {
      'shoot/a.jpg': writeRandom(join(home, 'shoot', 'a.jpg'), 900_000),
      'shoot/b.txt': Buffer.from('line one\r\nline two\n'),
      'shoot/sub/c.dng': writeRandom(join(home, 'shoot', 'sub', 'c.dng'), 700_000),
    };
    writeFileSync(join(home, 'shoot', 'b.txt'), tree['shoot/b.txt']);
    await refreshLocal(page);
    await select(page, 'Local Device', 'shoot');
    await pane(page, 'Local Device').getByRole('button', { name: 'Upload (1)' }).click();
    await expect(page.getByTestId('upload-progress')).toContainText('Total Progress (');
    await expect(page.getByTestId('upload-progress')).toContainText(' of 3)');
    await waitForLog(page, 'Uploaded: shoot');
    for (const [relative, bytes] of Object.entries(tree)) expect(readFileSync(join(peer.root, relative)).equals(bytes)).toBe(true);

    const local = pane(page, 'Local Device');
    await nameDialog(page, () => local.getByRole('button', { name: 'New Folder' }).click(), 'back', 'Create');
    await waitForLog(page, 'Created folder: back');
    await row(page, 'Local Device', 'back').click();
    await expect(local.getByText('Empty Folder')).toBeVisible();
    await expect(row(page, 'Remote Server', 'shoot')).toBeVisible();
    await select(page, 'Remote Server', 'shoot');
    await remote.getByRole('button', { name: 'Download (1)' }).click();
    await waitForLog(page, 'Downloaded: shoot');
    for (const [relative, bytes] of Object.entries(tree)) expect(readFileSync(join(home, 'back', relative)).equals(bytes)).toBe(true);
    await expect(row(page, 'Local Device', 'shoot')).toBeVisible();
  });
});

test.describe('against the scripted server', () => {
  let peer: FtpPeer;
  test.beforeEach(async () => {
    peer = await startFtpPeer('scripted');
  });
  test.afterEach(async () => {
    await peer?.stop();
  });

  test('Stop during a throttled upload restores the session, and a resume upload completes the file', async ({ page, openApp }) => {
    test.setTimeout(90_000);
    const { home } = await openUploadScreen(page, openApp, {
      deployment: { ftp_host: '127.0.0.1' },
      dataFiles: { '.settings.dat': JSON.stringify({ conflictAction: 'resume', uploadSpeedLimit: 1 }) },
    });
    await connectThroughForm(page, peer);
    const data = writeRandom(join(home, 'big.bin'), 640_000);
    await refreshLocal(page);
    await select(page, 'Local Device', 'big.bin');
    await pane(page, 'Local Device').getByRole('button', { name: 'Upload (1)' }).click();
    await expect(page.getByTestId('transfer-speed')).toHaveText(/ (KB|MB)\/s$/);
    await expect.poll(() => (existsSync(join(peer.root, 'big.bin')) ? statSync(join(peer.root, 'big.bin')).size : 0)).toBeGreaterThan(0);
    await page.getByRole('button', { name: 'Stop', exact: true }).click();
    await waitForLog(page, 'Cancelled. Reconnecting...', 2_000);
    await waitForLog(page, 'Session restored.');
    await waitForLog(page, 'Upload cancelled by user');
    const partial = statSync(join(peer.root, 'big.bin')).size;
    expect(partial).toBeLessThan(data.length);
    await expect(page.getByTestId('connection-label')).toHaveText('127.0.0.1');

    await select(page, 'Local Device', 'big.bin');
    await pane(page, 'Local Device').getByRole('button', { name: 'Upload (1)' }).click();
    await waitForLog(page, /^Resuming big\.bin from \d+ bytes$/);
    await waitForLog(page, 'Uploaded: big.bin');
    expect(readFileSync(join(peer.root, 'big.bin')).equals(data)).toBe(true);
  });

  test("the card's Stop Transfer during the first of three items never sends the other two", async ({ page, openApp }) => {
    test.setTimeout(90_000);
    const { home } = await openUploadScreen(page, openApp, {
      deployment: { ftp_host: '127.0.0.1' },
      dataFiles: { '.settings.dat': JSON.stringify({ uploadSpeedLimit: 1 }) },
    });
    await connectThroughForm(page, peer);
    writeRandom(join(home, 'one.bin'), 640_000);
    writeRandom(join(home, 'two.bin'), 1_000);
    writeRandom(join(home, 'three.bin'), 1_000);
    await refreshLocal(page);
    for (const name of ['one.bin', 'two.bin', 'three.bin']) await select(page, 'Local Device', name);
    await pane(page, 'Local Device').getByRole('button', { name: 'Upload (3)' }).click();
    await expect(page.getByTestId('transfer-speed')).toHaveText(/ (KB|MB)\/s$/);

    // The tab is left; the batch goes on and the global card shows it.
    await page.getByRole('button', { name: 'Calendar', exact: true }).click();
    await expect(page.getByTestId('transfer-card')).toContainText('one.bin');
    await page.getByRole('button', { name: 'Stop Transfer' }).click();
    await waitForLog(page, 'Transfer cancelled.', 2_000);
    await waitForLog(page, 'Upload cancelled by user');
    expect(peer.commands()).toContain('STOR one.bin');
    expect(peer.commands().filter((line) => /^STOR (two|three)\.bin$/.test(line))).toEqual([]);
    expect(existsSync(join(peer.root, 'two.bin')) || existsSync(join(peer.root, 'three.bin'))).toBe(false);
  });

  test('the desktop picker uploads a folder from outside the panes', async ({ page, openApp }) => {
    const outside = mkdtempSync(join(tmpdir(), 'quell-pick-'));
    try {
      mkdirSync(join(outside, 'Drone', 'raw'), { recursive: true });
      const one = writeRandom(join(outside, 'Drone', 'DJI_1.jpg'), 3_000);
      const two = writeRandom(join(outside, 'Drone', 'raw', 'DJI_1.dng'), 5_192);
      const answers = join(outside, 'answers.json');
      writeFileSync(answers, JSON.stringify([join(outside, 'Drone')]));
      await openUploadScreen(page, openApp, { deployment: { ftp_host: '127.0.0.1' }, env: { QUELLSTONE_DIALOG_ANSWERS: answers } });
      await connectThroughForm(page, peer);
      await pane(page, 'Local Device').getByRole('button', { name: 'Upload...' }).click();
      await page.getByRole('menuitem', { name: 'Folder' }).click();
      await waitForLog(page, 'Uploaded: Drone');
      const lines = await logMessages(page);
      expect(lines).toContain('Analyzing Drone...');
      expect(lines).toContain('Uploading folder: 2 files (8 KB)');
      expect(readFileSync(join(peer.root, 'Drone', 'DJI_1.jpg')).equals(one)).toBe(true);
      expect(readFileSync(join(peer.root, 'Drone', 'raw', 'DJI_1.dng')).equals(two)).toBe(true);
      const shown = readFileSync(answers + '.shown', 'utf8').trim().split('\n').map((line) => JSON.parse(line));
      expect(shown).toHaveLength(1);
      expect(shown[0].args.options).toMatchObject({ directory: true, multiple: false, title: 'Select Item to Upload' });
      await expect(row(page, 'Remote Server', 'Drone')).toBeVisible();
    } finally {
      rmSync(outside, { recursive: true, force: true });
    }
  });

  test('"logged-out" drops the connection on the screen', async ({ page, openApp }) => {
    mkdirSync(join(peer.root, 'kept'));
    writeFileSync(join(peer.root, 'kept', 'one.jpg'), 'x');
    await openUploadScreen(page, openApp, { deployment: { ftp_host: '127.0.0.1' } });
    await connectThroughForm(page, peer);
    await row(page, 'Remote Server', 'kept').click();
    await expect(row(page, 'Remote Server', 'one.jpg')).toBeVisible();

    // Back on the tab with the connection held: the cached folder again, no auto-connect.
    writeFileSync(join(peer.root, 'kept', 'two.jpg'), 'x');
    await page.getByRole('button', { name: 'Calendar', exact: true }).click();
    await page.getByRole('button', { name: 'Upload', exact: true }).click();
    await expect(page.getByTestId('connection-label')).toHaveText('127.0.0.1');
    await expect(pane(page, 'Remote Server').getByTestId('remote-path')).toHaveText('\u200e/kept');
    await expect(row(page, 'Remote Server', 'two.jpg')).toBeVisible();
    expect(await logMessages(page)).not.toContain('Auto-connecting...');

    await emitNativeEvent(page, 'logged-out', null);
    await expect(page.getByTestId('connection-label')).toHaveText('Not Connected');
    await waitForLog(page, 'Disconnected due to inactivity.');
    await expect(pane(page, 'Remote Server').getByText('Not Connected')).toBeVisible();
    await expect(page.getByRole('form', { name: 'Connection' })).toBeVisible();
    await expect(pane(page, 'Remote Server').getByRole('button', { name: 'New Folder' })).toBeDisabled();
  });
});

test('a preview answer that arrives after the lightbox moved on is dropped', async ({ page, openApp }) => {
  const { home } = await openUploadScreen(page, openApp, {});
  await page.getByRole('form', { name: 'Connection' }).getByRole('button', { name: 'Cancel' }).click();
  // Two photos of different colours, drawn by the browser.
  for (const [name, colour] of [
    ['a.jpg', '#c0392b'],
    ['b.jpg', '#2980b9'],
  ]) {
    const base64 = await page.evaluate((fill) => {
      const canvas = document.createElement('canvas');
      canvas.width = 64;
      canvas.height = 48;
      const context = canvas.getContext('2d')!;
      context.fillStyle = fill;
      context.fillRect(0, 0, 64, 48);
      return canvas.toDataURL('image/jpeg').split(',')[1];
    }, colour);
    writeFileSync(join(home, name), Buffer.from(base64, 'base64'));
  }
  await refreshLocal(page);

  let held: Route | null = null;
  await page.route('**/ipc/get_image_preview', async (route) => {
    const { path } = route.request().postDataJSON() as { path: string };
    if (path.endsWith('b.jpg') && held === null) held = route;
    else await route.continue();
  });
  // Name descending: b.jpg comes first, a.jpg after it.
  await row(page, 'Local Device', 'b.jpg').hover();
  await row(page, 'Local Device', 'b.jpg').getByRole('button', { name: 'Preview b.jpg' }).click();
  const lightbox = page.getByRole('dialog', { name: 'Preview of b.jpg' });
  await expect(lightbox.getByText('Loading preview...')).toBeVisible();
  await expect.poll(() => held !== null).toBe(true);
  await page.keyboard.press('ArrowRight');
  const image = page.getByRole('dialog', { name: 'Preview of a.jpg' }).getByRole('img', { name: 'a.jpg' });
  await expect(image).toBeVisible();
  const shown = await image.getAttribute('src');
  expect(shown).toMatch(/^data:image\/jpeg;base64,/);

  const late = held!;
  await late.fulfill({ response: await late.fetch() });
  await page.waitForTimeout(300);
  await expect(image).toHaveAttribute('src', shown!);
  await page.keyboard.press('ArrowLeft');
  await expect(page.getByRole('dialog', { name: 'Preview of b.jpg' }).getByRole('img', { name: 'b.jpg' })).toBeVisible();
  expect(await page.getByRole('img', { name: 'b.jpg' }).getAttribute('src')).not.toBe(shown);
});

test('a phone starts in its documents folder with the firm connection in the form', async ({ page, openApp }) => {
  const app = await openApp({ osType: 'ios', deployment: { ftp_host: 'ftp.firm.example' } });
  mkdirSync(join(app.root, 'home', 'Documents', 'Shoot 1'), { recursive: true });
  await page.getByRole('button', { name: 'Upload', exact: true }).click();
  const form = page.getByRole('form', { name: 'Connection' });
  await expect(form.getByLabel('USERNAME')).toBeFocused();
  await form.getByRole('button', { name: 'Advanced Settings' }).click();
  await expect(form.getByLabel('HOST')).toHaveValue('ftp.firm.example');
  await expect(form.getByLabel('PORT')).toHaveValue(FIRM_PORT);
  await expect(form.getByLabel('Protocol').locator('option:checked')).toHaveText('FTP with Explicit TLS (FTPS)');
  await form.getByRole('button', { name: 'Cancel' }).click();

  // One pane at a time; the local one cannot leave the documents folder.
  await expect(pane(page, 'Remote Server')).toHaveCount(0);
  const local = pane(page, 'Local Device');
  await expect(local.getByTestId('local-path')).toHaveText(`\u200e${join(app.root, 'home', 'Documents')}`);
  await expect(row(page, 'Local Device', 'Shoot 1')).toBeVisible();
  await expect(local.getByRole('button', { name: 'Go Up' })).toBeDisabled();
  await expect(local.getByRole('button', { name: 'Upload...' })).toHaveCount(0);
  await expect(local.getByRole('combobox', { name: 'Quick Access' })).toHaveCount(0);
  await row(page, 'Local Device', 'Shoot 1').click();
  await expect(local.getByText('Empty Folder')).toBeVisible();
  await local.getByRole('button', { name: 'Go Up' }).click();
  await expect(row(page, 'Local Device', 'Shoot 1')).toBeVisible();
  await page.getByRole('tab', { name: 'Server Files' }).click();
  await expect(pane(page, 'Remote Server').getByText('Not Connected')).toBeVisible();
  await expect(pane(page, 'Local Device')).toHaveCount(0);
});

test('a long folder path is cut in its box, never pushing the pane past the screen', async ({ page, openApp }) => {
  for (const [viewport, osType] of [
    [{ width: 390, height: 844 }, 'ios'],
    [{ width: 1024, height: 768 }, undefined],
  ] as const) {
    await page.setViewportSize(viewport);
    const app = await openApp({ osType });
    const documents = join(app.root, 'home', 'Documents');
    const deep = join(documents, '2026 Listings', '1234 Long Meadow Boulevard North Unit 5B');
    mkdirSync(deep, { recursive: true });
    writeFileSync(join(deep, 'IMG_0001.jpg'), 'x');
    await page.getByRole('button', { name: 'Upload', exact: true }).last().click();
    await page.getByRole('form', { name: 'Connection' }).getByRole('button', { name: 'Cancel' }).click();
    if (!osType) await pane(page, 'Local Device').getByRole('combobox', { name: 'Quick Access' }).selectOption({ label: 'Documents' });
    await row(page, 'Local Device', '2026 Listings').click();
    await row(page, 'Local Device', '1234 Long Meadow Boulevard North Unit 5B').click();
    await expect(row(page, 'Local Device', 'IMG_0001.jpg')).toBeVisible();
    const slot = osType ? viewport.width : viewport.width / 2 + 60;
    await row(page, 'Local Device', 'IMG_0001.jpg').hover();
    for (const control of [
      pane(page, 'Local Device').getByRole('button', { name: 'Refresh' }),
      row(page, 'Local Device', 'IMG_0001.jpg').getByRole('button', { name: 'Preview IMG_0001.jpg' }),
    ]) {
      const box = (await control.boundingBox())!;
      expect(box.x + box.width, `${osType ?? 'desktop'}: ${await control.getAttribute('aria-label')}`).toBeLessThanOrEqual(slot);
    }
    await app.stop();
  }
});

test('local rename, move, delete, sort and quick access', async ({ page, openApp }) => {
  const app = await openApp({});
  const home = join(app.root, 'home');
  for (const name of ['file9.jpg', 'file10.jpg', 'notes.txt']) writeFileSync(join(home, name), name);
  mkdirSync(join(home, 'Album'));
  mkdirSync(join(home, 'Documents'));
  writeFileSync(join(home, 'Documents', 'in-documents.txt'), 'x');
  await page.getByRole('button', { name: 'Upload', exact: true }).click();
  await page.getByRole('form', { name: 'Connection' }).getByRole('button', { name: 'Cancel' }).click();
  const local = pane(page, 'Local Device');
  const names = () => local.getByRole('listitem').evaluateAll((rows) => rows.map((r) => r.getAttribute('aria-label')));

  // Name descending by default, folders first; numbers compare by value.
  await expect.poll(names).toEqual(['Documents', 'Album', 'notes.txt', 'file10.jpg', 'file9.jpg']);
  await local.getByRole('button', { name: 'Sort Options' }).click();
  await local.getByRole('menuitemradio', { name: 'Ascending' }).click();
  await expect.poll(names).toEqual(['Album', 'Documents', 'file9.jpg', 'file10.jpg', 'notes.txt']);
  expect(JSON.parse((await storageValue(page, 'uploadTab_localSort'))!)).toEqual({ key: 'name', dir: 'asc' });
  await expect(local.getByText('3 files and 2 directories')).toBeVisible();

  await select(page, 'Local Device', 'notes.txt');
  await nameDialog(page, () => row(page, 'Local Device', 'notes.txt').getByTitle('Rename').click(), 'Album/notes.txt', 'Rename');
  await expect(page.getByRole('dialog').getByRole('alert')).toBeVisible();
  await page.getByRole('dialog').getByLabel('Name').fill('read-me.txt');
  await page.getByRole('dialog').getByLabel('Name').press('Enter');
  await expect(page.getByRole('dialog')).toHaveCount(0);
  await waitForLog(page, 'Renamed to read-me.txt');
  expect(readdirSync(home).sort()).toEqual(['Album', 'Documents', 'file10.jpg', 'file9.jpg', 'read-me.txt']);

  await select(page, 'Local Device', 'file9.jpg');
  await select(page, 'Local Device', 'file10.jpg');
  await local.getByRole('button', { name: 'Cut 2 Items' }).click();
  await waitForLog(page, 'Cut 2 items. Navigate to destination and paste.');
  await row(page, 'Local Device', 'Album').click();
  await local.getByRole('button', { name: 'Paste 2 item(s)' }).click();
  await waitForLog(page, `Moved 2 item(s) to ${join(home, 'Album')}`);
  expect(readdirSync(join(home, 'Album')).sort()).toEqual(['file10.jpg', 'file9.jpg']);

  await select(page, 'Local Device', 'file10.jpg');
  await local.getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByRole('alertdialog')).toContainText('Delete 1 item?');
  await expect(page.getByRole('alertdialog')).toContainText('Permanently delete from Local Storage? This cannot be undone.');
  await page.getByRole('alertdialog').getByRole('button', { name: 'Delete', exact: true }).click();
  await waitForLog(page, 'Deleted local: file10.jpg');
  expect(readdirSync(join(home, 'Album'))).toEqual(['file9.jpg']);

  await local.getByRole('combobox', { name: 'Quick Access' }).selectOption({ label: 'Documents' });
  await expect(row(page, 'Local Device', 'in-documents.txt')).toBeVisible();
  expect(await storageValue(page, 'uploadTab_lastLocalPath')).toBe(join(home, 'Documents'));
  await local.getByRole('button', { name: 'Go Up' }).click();
  await expect(row(page, 'Local Device', 'Album')).toBeVisible();
});
