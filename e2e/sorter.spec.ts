// The sorter workspace in serve mode over shoot folders written by the test:
// the pile, rescans, persistence, moves, renames and deletions on disk.
import { existsSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { type OpenApp, expect, storageValue, test } from './fakes/appFixture';
import { bracket, exifJpeg, rawFile, removeFolder, shootFolder, shortVideo } from './fakes/mediaFixtures';

const folders: string[] = [];
test.afterEach(() => {
  for (const folder of folders.splice(0)) removeFolder(folder);
});

function track(folder: string): string {
  folders.push(folder);
  return folder;
}

/** A shoot: two brackets (names with spaces and "+"), a RAW file, a video and a sub-folder. */
function standardShoot(): string {
  return track(
    shootFolder({
      ...bracket(['Living Room 1.jpg', 'Living Room 2.jpg', 'Living Room 3.jpg'], 0),
      ...bracket(['Kitchen+A 1.jpg', 'Kitchen+A 2.jpg', 'Kitchen+A 3.jpg'], 30),
      'DSC 0001.ARW': rawFile({ time: [1, 60], taken: '2025:03:07 10:02:00' }),
      'walk through.mp4': shortVideo(),
      'Drone/DJI 0001.jpg': exifJpeg({ time: [1, 500], taken: '2025:03:07 11:00:00' }),
    }),
  );
}

/** Serve mode with the dialog answers queued, on the sorter tab. */
async function openSorter(openApp: OpenApp, page: Page, answers: unknown[], storage?: Record<string, string>) {
  const dir = track(mkdtempSync(join(tmpdir(), 'quell-sorter-answers-')));
  const answersFile = join(dir, 'answers.json');
  writeFileSync(answersFile, JSON.stringify(answers));
  await openApp({ env: { QUELLSTONE_DIALOG_ANSWERS: answersFile }, storage });
  await page.getByRole('button', { name: 'Files' }).click();
  await expect(page.getByTestId('sorter-tab')).toBeVisible();
  return answersFile;
}

const pile = (page: Page) => page.getByRole('region', { name: 'Unsorted' });
const sorted = (page: Page) => page.getByRole('region', { name: 'Sorted' });
const column = (page: Page, group: string) => sorted(page).getByRole('group', { name: group, exact: true });

async function chooseSource(page: Page) {
  await page.getByRole('button', { name: 'Select Media...' }).click();
}

test('the pile shows what the source folder holds', async ({ page, openApp }) => {
  const shoot = standardShoot();
  await openSorter(openApp, page, [shoot]);
  await chooseSource(page);
  await expect(page.getByTestId('pile-summary')).toHaveText('3 Images · 1 Video · 1 Directory');
  await expect(pile(page).getByTestId('pile-card')).toHaveCount(5);
  await expect(pile(page).getByText('Kitchen+A 1.jpg')).toBeVisible();
  await expect(pile(page).locator('[data-kind="Bracket"]', { hasText: 'Living Room 1.jpg' })).toContainText('3x');
  // Thumbnails arrive for the JPEG bracket and the RAW file's embedded preview.
  await expect(pile(page).locator('[data-kind="Bracket"] img[alt="Preview"]')).toHaveCount(3);
  await expect(pile(page).locator('[data-kind="Video"] img[alt="Preview"]')).toHaveCount(1);
  expect(await storageValue(page, 'sorter_raw_media')).toBe(shoot);
});

test('a file written into the folder shows within the poll', async ({ page, openApp }) => {
  const shoot = standardShoot();
  await openSorter(openApp, page, [shoot]);
  await chooseSource(page);
  await expect(pile(page).getByTestId('pile-card')).toHaveCount(5);
  writeFileSync(join(shoot, 'late arrival.mp4'), shortVideo());
  await expect(pile(page).getByText('late arrival.mp4')).toBeVisible({ timeout: 3_500 });
  await expect(page.getByTestId('pile-summary')).toHaveText('3 Images · 2 Videos · 1 Directory');
});

test('moves by selector and selection bar, and the sorting comes back after a reload', async ({ page, openApp }) => {
  const shoot = standardShoot();
  await openSorter(openApp, page, [shoot]);
  await chooseSource(page);
  await pile(page).getByRole('combobox', { name: 'Move Living Room 1.jpg to' }).selectOption('Main');
  await pile(page).getByRole('checkbox', { name: 'Select Kitchen+A 1.jpg' }).check();
  await pile(page).getByRole('checkbox', { name: 'Select DSC 0001.ARW' }).check();
  await expect(page.getByText('2 item(s) selected')).toBeVisible();
  const offer = page.getByRole('combobox', { name: 'Move selected to' }).locator('option');
  await expect(offer).toHaveText(['Select group...', 'Unsorted (Remove)', 'Main', 'Extras', 'Aerials', 'Sun Cover', 'Reference']);
  await page.getByRole('combobox', { name: 'Move selected to' }).selectOption('Aerials');

  await expect(column(page, 'Main').getByTestId('stack-card')).toHaveText(['Living Room 1.jpg']);
  await expect(column(page, 'Aerials').getByTestId('stack-card')).toHaveText(['Kitchen+A 1.jpg', 'DSC 0001.ARW']);
  await expect(page.getByTestId('sorted-counts')).toHaveText(/1 Main.*2 Aerials.*7 Total Raw/);
  await expect(page.getByTestId('pile-summary')).toHaveText('1 Video · 1 Directory');

  await page.reload();
  await page.getByRole('button', { name: 'Files' }).click();
  await expect(column(page, 'Aerials').getByTestId('stack-card')).toHaveText(['Kitchen+A 1.jpg', 'DSC 0001.ARW']);
  await expect(page.getByTestId('pile-summary')).toHaveText('1 Video · 1 Directory');
  await expect(pile(page).getByText('walk through.mp4')).toBeVisible();
});

/** Three clips moved into "Videos" in order: numbered 1_a, 2_b, 3_c. */
async function threeVideosSorted(page: Page, openApp: OpenApp) {
  const shoot = track(shootFolder({ 'a.mp4': shortVideo(), 'b.mp4': shortVideo(), 'c.mp4': shortVideo() }));
  await openSorter(openApp, page, [shoot]);
  await chooseSource(page);
  for (const name of ['a.mp4', 'b.mp4', 'c.mp4']) {
    await pile(page).getByRole('combobox', { name: `Move ${name} to` }).selectOption('Videos');
  }
  await expect(column(page, 'Videos').getByTestId('stack-card')).toHaveText(['1_a.mp4', '2_b.mp4', '3_c.mp4']);
  return shoot;
}

test('the video column is reordered by mouse drag and renumbered', async ({ page, openApp }) => {
  await threeVideosSorted(page, openApp);
  const handle = column(page, 'Videos').getByRole('button', { name: 'Drag 3_c.mp4' });
  const target = column(page, 'Videos').getByTestId('stack-card').filter({ hasText: '1_a.mp4' });
  const from = (await handle.boundingBox())!;
  const to = (await target.boundingBox())!;
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + 10, from.y + 10, { steps: 3 });
  await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 12 });
  await page.mouse.up();
  await expect(column(page, 'Videos').getByTestId('stack-card')).toHaveText(['1_c.mp4', '2_a.mp4', '3_b.mp4']);
  // The drag has ended only once the drop is announced; a press before that meets the drop animation.
  await expect(page.locator('[id^="DndLiveRegion"]').first()).toContainText('dropped');
  // Back in the pile a clip loses its number and the column closes up. On a
  // loaded machine the first press right after a drop is at times lost; it
  // is pressed again while the card is still there.
  await expect(async () => {
    const remove = column(page, 'Videos').getByRole('button', { name: 'Remove 2_a.mp4' });
    if ((await remove.count()) > 0) await remove.click({ timeout: 2000 });
    await expect(column(page, 'Videos').getByTestId('stack-card')).toHaveText(['1_c.mp4', '2_b.mp4'], { timeout: 2000 });
  }).toPass({ timeout: 15000 });
  await expect(pile(page).getByText('a.mp4', { exact: true })).toBeVisible();
});

test('the video column is reordered with the keyboard', async ({ page, openApp }) => {
  await threeVideosSorted(page, openApp);
  await column(page, 'Videos').getByRole('button', { name: 'Drag 2_b.mp4' }).focus();
  // The sensor measures the cards once the drag has started: one key per frame.
  for (const key of ['Space', 'ArrowLeft', 'Space']) {
    await page.keyboard.press(key);
    await page.waitForTimeout(150);
  }
  await expect(column(page, 'Videos').getByTestId('stack-card')).toHaveText(['1_b.mp4', '2_a.mp4', '3_c.mp4']);
});

test('a rename on disk keeps the group, also from another folder', async ({ page, openApp }) => {
  const shoot = standardShoot();
  await openSorter(openApp, page, [shoot]);
  await chooseSource(page);
  await pile(page).getByRole('combobox', { name: 'Move Kitchen+A 1.jpg to' }).selectOption('Main');
  await column(page, 'Main').getByRole('button', { name: 'Rename Kitchen+A 1.jpg' }).click();
  const dialog = page.getByRole('dialog', { name: 'Rename Asset' });
  const fields = dialog.getByRole('textbox');
  await expect(fields).toHaveCount(3);
  for (let i = 0; i < 3; i++) await fields.nth(i).fill(`Great Room ${i + 1}`);
  await dialog.getByRole('button', { name: 'Save' }).click();
  await expect(column(page, 'Main').getByTestId('stack-card')).toHaveText(['Great Room 1.jpg']);
  expect(readdirSync(shoot).filter((n) => n.startsWith('Great Room')).sort()).toEqual(['Great Room 1.jpg', 'Great Room 2.jpg', 'Great Room 3.jpg']);

  // A stack sorted inside the sub-folder, renamed from the source root.
  await pile(page).getByRole('button', { name: 'Open folder Drone' }).click();
  await pile(page).getByRole('combobox', { name: 'Move DJI 0001.jpg to' }).selectOption('Aerials');
  await pile(page).getByRole('button', { name: 'Back' }).click();
  await expect(pile(page).getByText('Living Room 1.jpg')).toBeVisible();
  await column(page, 'Aerials').getByRole('button', { name: 'Rename DJI 0001.jpg' }).click();
  await dialog.getByRole('textbox').fill('Front Aerial');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await expect(column(page, 'Aerials').getByTestId('stack-card')).toHaveText(['Front Aerial.jpg']);
  expect(readdirSync(join(shoot, 'Drone'))).toEqual(['Front Aerial.jpg']);
  // It stays there across the following rescans of the root.
  await page.waitForTimeout(3_500);
  await expect(column(page, 'Aerials').getByTestId('stack-card')).toHaveText(['Front Aerial.jpg']);
  await expect(column(page, 'Main').getByTestId('stack-card')).toHaveText(['Great Room 1.jpg']);
});

test('a confirmed delete removes the files and the card for good', async ({ page, openApp }) => {
  const shoot = standardShoot();
  const answers = await openSorter(openApp, page, [shoot, true]);
  await chooseSource(page);
  await pile(page).getByRole('button', { name: 'Delete walk through.mp4' }).click();
  await expect(pile(page).getByText('walk through.mp4')).toHaveCount(0);
  expect(existsSync(join(shoot, 'walk through.mp4'))).toBe(false);

  await pile(page).getByRole('button', { name: 'Delete Living Room 1.jpg' }).click();
  const dialog = page.getByRole('dialog', { name: 'Delete Exposures' });
  await dialog.getByRole('checkbox', { name: 'Living Room 3.jpg' }).uncheck();
  await dialog.getByRole('button', { name: 'Delete 2 Selected' }).click();
  await expect(pile(page).locator('[data-kind="Bracket"]', { hasText: 'Living Room 3.jpg' })).toContainText('1x');
  expect(readdirSync(shoot).filter((n) => n.startsWith('Living Room'))).toEqual(['Living Room 3.jpg']);
  await page.waitForTimeout(3_500);
  await expect(page.getByTestId('pile-summary')).toHaveText('3 Images · 1 Directory');
  // The picker and the one confirmation took their answers; the exposure dialog is the page's own.
  expect(JSON.parse(readFileSync(answers, 'utf8'))).toEqual([]);
  const asked = readFileSync(`${answers}.shown`, 'utf8').trim().split('\n').map((line) => JSON.parse(line));
  expect(asked[1].args).toMatchObject({
    message: 'Are you sure you want to permanently delete "walk through.mp4" from your device? This action cannot be undone.',
    title: 'Confirm Deletion',
    kind: 'warning',
  });
});

test('twelve videos fill the pile with frames and a clip still plays', async ({ page, openApp }) => {
  const files = Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`clip ${i + 1}.mp4`, shortVideo()]));
  const shoot = track(shootFolder(files));
  await openSorter(openApp, page, [shoot]);
  await chooseSource(page);
  const frames = pile(page).locator('[data-kind="Video"] img[alt="Preview"]');
  // Frames load as their cards come into view: the first screen, then the rest after scrolling.
  await expect(frames).not.toHaveCount(0);
  await page.getByTestId('pile-cards').evaluate((cards) => (cards.scrollTop = cards.scrollHeight));
  await expect(frames).toHaveCount(12, { timeout: 15_000 });
  const played = await page.evaluate(async (path) => {
    const bridge = (window as unknown as { __QUELL__: { invoke(c: string, a?: unknown): Promise<unknown> } }).__QUELL__;
    const port = await bridge.invoke('get_video_server_port', {});
    const video = document.createElement('video');
    video.muted = true;
    video.src = `http://127.0.0.1:${port}/stream?path=${encodeURIComponent(path)}`;
    document.body.append(video);
    await video.play();
    await new Promise<void>((resolve) => video.addEventListener('timeupdate', () => video.currentTime > 0.3 && resolve()));
    const at = video.currentTime;
    video.remove();
    return at;
  }, join(shoot, 'clip 7.mp4'));
  expect(played).toBeGreaterThan(0.3);
});
