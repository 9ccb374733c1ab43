// The sorter's previewer and annotation editor in serve mode, over shoot
// folders made by each test: JPEG brackets with Exif times, a RAW file with
// an embedded preview, and short videos.
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, test } from './fakes/appFixture';
import { exifJpeg, jpegPixel, rawFile, removeFolder, shootFolder as makeShootFolder, shortVideo } from './fakes/mediaFixtures';

const made: string[] = [];
function shootFolder(files: Record<string, Buffer>): string {
  const folder = makeShootFolder(files);
  made.push(folder);
  return folder;
}
test.afterEach(() => {
  for (const folder of made.splice(0)) removeFolder(folder);
});

/** Three exposures a second apart, each of its own colour, starting at 10:mm:00. */
function colouredBracket(stem: string, minute: number): Record<string, Buffer> {
  const shots: Array<[string, [number, number]]> = [
    ['black', [1, 125]],
    ['gray', [1, 30]],
    ['white', [1, 8]],
  ];
  return Object.fromEntries(
    shots.map(([colour, time], i) => [`${stem}_${i + 1}.jpg`, exifJpeg({ time, taken: `2025:03:07 10:${String(minute).padStart(2, '0')}:0${i}` }, colour)]),
  );
}

function sorterStorage(folder: string): Record<string, string> {
  return { last_active_tab: 'sorter', sorter_raw_media: folder, sorter_current_path: folder };
}

const previewer = (page: Page) => page.getByRole('dialog', { name: 'Media preview' });
const pile = (page: Page) => page.getByRole('region', { name: 'Unsorted' });

async function openPreview(page: Page, name: string): Promise<void> {
  await page.getByRole('button', { name: `Preview ${name}` }).click();
  await expect(previewer(page)).toBeVisible();
}

/** The shown picture's natural width once it has loaded. */
async function shownPicture(page: Page): Promise<{ src: string; width: number }> {
  const picture = previewer(page).getByTestId('zoomable-picture').getByRole('img', { name: 'Preview' });
  await expect(picture).toBeVisible();
  return picture.evaluate((img: HTMLImageElement) => ({ src: img.src, width: img.naturalWidth }));
}

function dialogAnswers(): { file: string; shown: () => Array<{ dialog: string; args: Record<string, unknown> }> } {
  const folder = mkdtempSync(join(tmpdir(), 'quell-dialogs-'));
  made.push(folder);
  const file = join(folder, 'answers.json');
  writeFileSync(file, '[]');
  const shown = () =>
    existsSync(`${file}.shown`)
      ? readFileSync(`${file}.shown`, 'utf8')
          .trim()
          .split('\n')
          .map((line) => JSON.parse(line))
      : [];
  return { file, shown };
}

test('steps through the exposures of a bracket and on to the next stack', async ({ page, openApp }) => {
  const folder = shootFolder({ ...colouredBracket('Kitchen', 0), ...colouredBracket('Living', 1) });
  await openApp({ storage: sorterStorage(folder) });

  await openPreview(page, 'Kitchen_1.jpg');
  const position = previewer(page).getByTestId('exposure-position');
  // The primary (middle) exposure first, then down through the bracket with wrapping.
  await expect(position).toHaveText('2/3');
  const middle = await shownPicture(page);
  expect(middle.width).toBe(1200);
  await page.keyboard.press('ArrowDown');
  await expect(position).toHaveText('3/3');
  await expect.poll(async () => (await shownPicture(page)).src).not.toBe(middle.src);
  await page.keyboard.press('ArrowDown');
  await expect(position).toHaveText('1/3');
  await previewer(page).getByTitle('Previous Exposure (Up Arrow)').click();
  await expect(position).toHaveText('3/3');

  await page.keyboard.press('ArrowRight');
  await expect(previewer(page).getByTestId('preview-title')).toHaveText('Living_1.jpg - Unsorted');
  await expect(previewer(page).getByTestId('preview-position')).toHaveText('2 / 2');
  await expect(position).toHaveText('2/3');
  await page.keyboard.press('ArrowRight');
  await expect(previewer(page).getByTestId('preview-title')).toHaveText('Kitchen_1.jpg - Unsorted');

  // The rename dialog opens above the previewer and Escape closes only the dialog.
  await previewer(page).getByRole('button', { name: 'Rename' }).click();
  const rename = page.getByRole('dialog', { name: 'Rename Asset' });
  await expect(rename).toBeVisible();
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Escape');
  await expect(rename).toBeHidden();
  await expect(previewer(page).getByTestId('preview-title')).toHaveText('Kitchen_1.jpg - Unsorted');

  await page.keyboard.press('Escape');
  await expect(previewer(page)).toBeHidden();
});

test('plays a video, seeks it, and shows the refused trim', async ({ page, openApp }) => {
  const folder = shootFolder({ 'clip.mp4': shortVideo(3) });
  const dialogs = dialogAnswers();
  await openApp({ storage: sorterStorage(folder), env: { QUELLSTONE_DIALOG_ANSWERS: dialogs.file } });

  await openPreview(page, 'clip.mp4');
  const video = previewer(page).locator('video');
  await expect(video).toHaveAttribute('src', /^http:\/\/127\.0\.0\.1:\d+\/stream\?path=%2F/);
  await expect.poll(() => video.evaluate((v: HTMLVideoElement) => v.currentTime), { timeout: 10_000 }).toBeGreaterThan(0.2);
  await expect(previewer(page).getByTestId('video-controls')).toContainText('/ 00:03.0');

  await video.evaluate((v: HTMLVideoElement) => v.pause());
  await previewer(page).getByRole('slider', { name: 'Seek' }).fill('2.5');
  await expect.poll(() => video.evaluate((v: HTMLVideoElement) => v.currentTime)).toBeCloseTo(2.5, 1);
  await expect(previewer(page).getByTestId('video-controls')).toContainText('00:02.5 / 00:03.0');

  await previewer(page).getByRole('button', { name: 'Trim Video' }).click();
  await previewer(page).getByRole('button', { name: 'Set Out ]' }).click();
  await expect(previewer(page).getByText('Keeps 00:02.5')).toBeVisible();
  await previewer(page).getByRole('button', { name: 'Trim & Save' }).click();
  await expect
    .poll(() => dialogs.shown().find((d) => d.dialog === 'message')?.args.message)
    .toBe('Trim failed: Video trimming is restricted on iOS.');
  await expect(previewer(page)).toBeVisible();
  await expect(previewer(page).getByRole('button', { name: 'Trim & Save' })).toBeEnabled();
});

test('a video format the page cannot play is named, without a trim', async ({ page, openApp }) => {
  const folder = shootFolder({ 'clip.mkv': Buffer.alloc(2048, 1) });
  await openApp({ storage: sorterStorage(folder) });

  await openPreview(page, 'clip.mkv');
  await expect(previewer(page).getByText('Format not natively supported.')).toBeVisible();
  await expect(previewer(page).locator('video')).toHaveCount(0);
  await expect(previewer(page).getByRole('button', { name: 'Trim Video' })).toHaveCount(0);
  await expect(previewer(page).getByRole('group', { name: 'Move to group' }).getByRole('button')).toHaveText([
    'Extras',
    'Videos',
    'Aerial Videos',
    'Reference',
  ]);
});

/** Places a line with the line tool at the canvas centre and saves. */
async function drawLineAndSave(page: Page): Promise<void> {
  await previewer(page).getByRole('button', { name: 'Draw / Annotate' }).click();
  const save = previewer(page).getByRole('button', { name: 'Save', exact: true });
  await expect(save).toBeDisabled();
  await previewer(page).getByRole('button', { name: 'Line' }).click();
  await expect(previewer(page).getByRole('img', { name: 'Annotation source' })).toBeVisible();
  await previewer(page).getByLabel('Annotation canvas').click();
  await expect(save).toBeEnabled();
  await save.click();
}

test('a RAW file is shown full screen, annotated, and its copy becomes a stack of its own', async ({ page, openApp }) => {
  const folder = shootFolder({ 'shot.ARW': rawFile({ time: [1, 60], taken: '2025:03:07 10:00:00' }, 'gray') });
  await openApp({ storage: sorterStorage(folder) });

  await openPreview(page, 'shot.ARW');
  // The embedded preview, rendered into the 1200-pixel box.
  expect((await shownPicture(page)).width).toBe(1200);
  await drawLineAndSave(page);

  const written = join(folder, 'shot_annotated.jpg');
  await expect.poll(() => existsSync(written)).toBe(true);
  await expect(previewer(page).getByRole('button', { name: 'Draw / Annotate' })).toBeVisible();
  // The red stroke burned in at the centre of the 1200×900 copy; grey away from it.
  const centre = jpegPixel(written, 600, 450);
  expect(centre.width).toBe(1200);
  expect(centre.r).toBeGreaterThan(200);
  expect(centre.g).toBeLessThan(70);
  expect(centre.b).toBeLessThan(70);
  const away = jpegPixel(written, 600, 100);
  expect(Math.abs(away.r - 128)).toBeLessThan(10);
  expect(readFileSync(join(folder, 'shot.ARW')).subarray(0, 4).toString('latin1')).toBe('II*\0');

  await page.keyboard.press('Escape');
  await expect(pile(page).getByRole('button', { name: 'Preview shot_annotated.jpg' })).toBeVisible();
  await expect(pile(page).getByRole('button', { name: 'Preview shot.ARW' })).toBeVisible();
});

test('annotating a sorted stack of another folder keeps the pile of the folder shown', async ({ page, openApp }) => {
  const root = shootFolder({ ...colouredBracket('Kitchen', 0), ...Object.fromEntries(Object.entries(colouredBracket('Porch', 10)).map(([name, bytes]) => [`Day2/${name}`, bytes])) });
  await openApp({ storage: sorterStorage(root) });

  await openPreview(page, 'Kitchen_1.jpg');
  await previewer(page).getByRole('group', { name: 'Move to group' }).getByRole('button', { name: 'Main' }).click();
  await page.keyboard.press('Escape');
  await pile(page).getByRole('button', { name: 'Open folder Day2' }).click();
  await expect(pile(page).getByRole('button', { name: 'Preview Porch_1.jpg' })).toBeVisible();

  await page.getByRole('region', { name: 'Sorted' }).getByTitle('Kitchen_1.jpg').click();
  await expect(previewer(page).getByTestId('preview-title')).toHaveText('Kitchen_1.jpg - Main');
  await drawLineAndSave(page);
  await expect.poll(() => existsSync(join(root, 'Kitchen_2_annotated.jpg'))).toBe(true);

  // The pile keeps showing Day2 through the rescan, and a visit to the root finds the copy.
  const names = () => pile(page).getByTestId('pile-card').allTextContents();
  for (let seen = 0; seen < 30; seen += 1) {
    const shown = (await names()).join('|');
    expect(shown).toContain('Porch_1.jpg');
    expect(shown).not.toContain('Kitchen');
    await page.waitForTimeout(50);
  }
  await page.keyboard.press('Escape');
  await pile(page).getByRole('button', { name: /Back/ }).click();
  await expect(pile(page).getByRole('button', { name: 'Preview Kitchen_2_annotated.jpg' })).toBeVisible();
});
