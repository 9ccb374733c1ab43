// The sorter workspace in serve mode over shoot folders written by the test:
// the pile, rescans, persistence, moves, renames and deletions on disk.
import { existsSync, mkdtempSync, readdirSync, writeFileSync } from 'node:fs';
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
