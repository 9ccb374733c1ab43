// The media import panel in serve mode: a fake drive named through the test
// hooks, browsing it, a copy with its progress, a cancel that leaves the
// source as it was, and ejecting the drive.
import { randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Locator, Page } from '@playwright/test';
import { DialogScript } from './availability-kit';
import { expect, storageValue, test } from './fakes/appFixture';

let parent = '';
let card = '';
let dialogs: DialogScript;
const pictures = new Map<string, Buffer>();

test.beforeEach(() => {
  parent = mkdtempSync(join(tmpdir(), 'quell-import-'));
  card = join(parent, 'media', 'CARD');
  dialogs = new DialogScript();
  pictures.clear();
});
test.afterEach(() => {
  rmSync(parent, { recursive: true, force: true });
  dialogs.remove();
});

/** A card with `count` pictures of 64 KiB in DCIM/100MSDCF. */
function fillCard(count: number): string {
  const folder = join(card, 'DCIM', '100MSDCF');
  mkdirSync(folder, { recursive: true });
  for (let i = 1; i <= count; i++) {
    const name = `IMG_${String(i).padStart(4, '0')}.JPG`;
    const bytes = randomBytes(64 * 1024);
    pictures.set(name, bytes);
    writeFileSync(join(folder, name), bytes);
  }
  return folder;
}

function cardIsUntouched(folder: string): void {
  expect(readdirSync(folder).sort()).toEqual([...pictures.keys()].sort());
  for (const [name, bytes] of pictures) expect(readFileSync(join(folder, name)).equals(bytes)).toBe(true);
}

async function openPanel(page: Page, openApp: import('./fakes/appFixture').OpenApp, chunkMs: number): Promise<Locator> {
  await openApp({
    storage: { last_active_tab: 'sorter' },
    env: { QUELLSTONE_TEST_DRIVES: card, QUELLSTONE_TEST_COPY_CHUNK_MS: String(chunkMs), QUELLSTONE_DIALOG_ANSWERS: dialogs.file },
  });
  await page.getByRole('region', { name: 'Unsorted' }).getByRole('button', { name: 'Import Media' }).click();
  const panel = page.getByRole('dialog', { name: 'Import Media' });
  await expect(panel.getByText('Please select a drive to view files.')).toBeVisible();
  return panel;
}

async function browseToPictures(panel: Locator) {
  await panel.getByLabel('Drive').selectOption(card);
  await panel.getByRole('listitem').filter({ hasText: 'DCIM' }).click();
  await panel.getByRole('listitem').filter({ hasText: '100MSDCF' }).click();
  await expect(panel.getByTestId('import-source-path')).toHaveText(join(card, 'DCIM', '100MSDCF'));
}

test('copies the ticked pictures from the drive with progress, then ejects the drive', async ({ page, openApp }) => {
  const folder = fillCard(4);
  const destination = join(parent, 'work');
  mkdirSync(destination);
  const panel = await openPanel(page, openApp, 400);
  await browseToPictures(panel);
  await panel.getByRole('checkbox', { name: 'IMG_0003.JPG' }).click();
  await panel.getByRole('checkbox', { name: 'IMG_0001.JPG' }).click({ modifiers: ['Shift'] });
  await expect(panel.getByText('3 items selected')).toBeVisible();

  dialogs.answer(destination);
  await panel.getByRole('button', { name: 'Copy Selected To...' }).click();
  await expect(panel.getByText('Copying Media...')).toBeVisible();
  await expect(panel.getByRole('status')).toContainText(/IMG_000[123]\.JPG/);
  await expect(panel.getByRole('status')).toContainText('/ 192 KB');
  await expect(panel.getByText('Transfer Complete!')).toBeVisible();
  expect(readdirSync(destination).sort()).toEqual(['IMG_0001.JPG', 'IMG_0002.JPG', 'IMG_0003.JPG']);
  expect(readFileSync(join(destination, 'IMG_0002.JPG')).equals(pictures.get('IMG_0002.JPG')!)).toBe(true);
  cardIsUntouched(folder);
  expect(await storageValue(page, 'sorter_last_import_dest')).toBe(destination);

  await panel.getByRole('button', { name: 'Close' }).click();
  await page.getByRole('region', { name: 'Unsorted' }).getByRole('button', { name: 'Import Media' }).click();
  await panel.getByTitle('Eject Drive').click();
  await expect(panel.getByText('Please select a drive to view files.')).toBeVisible();
  await expect(panel.getByLabel('Drive').locator('option')).toHaveText(['Select Drive...']);
});

test('stopping a copy shows the list again with the ticks kept, says nothing, and leaves the drive as it was', async ({ page, openApp }) => {
  const folder = fillCard(30);
  const destination = join(parent, 'work');
  mkdirSync(destination);
  const panel = await openPanel(page, openApp, 300);
  await browseToPictures(panel);
  await panel.getByText('Select All').click();
  await expect(panel.getByText('30 items selected')).toBeVisible();

  dialogs.answer(destination);
  await panel.getByRole('button', { name: 'Copy Selected To...' }).click();
  await expect(panel.getByText('Copying Media...')).toBeVisible();
  await panel.getByRole('button', { name: 'Stop Transfer' }).click();

  await expect(panel.getByText('30 items selected')).toBeVisible();
  await expect(panel.getByRole('checkbox', { name: 'IMG_0030.JPG' })).toBeChecked();
  expect(readdirSync(destination).length).toBeLessThan(30);
  cardIsUntouched(folder);
  expect(dialogs.messages()).toEqual([]);
});
