// The previewer's notes panel shares the shoot link's notes: read from the
// booking of the target shoot, typed in the previewer, saved into the
// booking, and the same text in the sorted panel's notes.
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { NOTES_HEADING } from '../web/src/booking/fixtures';
import { expect, googleEvent, test } from './availability-kit';
import { exifJpeg, shootFolder } from './fakes/mediaFixtures';

const DATE = '3-5-25';
const SHOOT = '1_9am_700_Lavaca_JohnSmith';
const BOOKING = googleEvent('shoot', {
  summary: 'Full Shoot - Lavaca',
  date: '2025-03-05',
  start: '09:00',
  end: '11:00',
  location: '700 Lavaca St, Austin, TX 78701',
  description: `<b>Services:</b><br>Full Shoot: 25<br>${NOTES_HEADING}<br>Processing instructions: <b>*ProcReq Brighten the kitchen</b><br>*<br>______________<br>`,
});

let parent = '';
test.beforeEach(() => {
  parent = mkdtempSync(join(tmpdir(), 'quell-previewer-notes-'));
  mkdirSync(join(parent, 'shoots', DATE, SHOOT), { recursive: true });
});
test.afterEach(() => rmSync(parent, { recursive: true, force: true }));

const previewer = (page: Page) => page.getByRole('dialog', { name: 'Media preview' });

test('notes typed in the previewer are the shoot link notes, saved into the booking', async ({ page, openCalendar }) => {
  const raw = shootFolder({ 'Kitchen_1.jpg': exifJpeg({ time: [1, 60], taken: '2025:03:05 09:10:00' }) });
  const { google } = await openCalendar([BOOKING], {
    storage: {
      last_active_tab: 'sorter',
      sorter_base_output: join(parent, 'shoots'),
      sorter_selected_date: DATE,
      sorter_selected_shoot: SHOOT,
      sorter_raw_media: raw,
      sorter_current_path: raw,
    },
  });

  await page.getByRole('button', { name: 'Preview Kitchen_1.jpg' }).click();
  await previewer(page).getByTitle('Toggle Notes').click();
  const field = previewer(page).getByRole('textbox', { name: 'Processing notes' });
  await expect(field).toHaveValue('Brighten the kitchen');
  // Keys typed in the field stay there: no zoom, no stepping, no closing.
  await field.press('End');
  await field.pressSequentially(' + fix the sky');
  await expect(field).toHaveValue('Brighten the kitchen + fix the sky');
  await expect(previewer(page).getByText('Unsaved Draft')).toBeVisible();
  await expect(previewer(page).getByTestId('zoomable-picture')).toHaveAttribute('style', /scale\(1\)/);

  await previewer(page).getByRole('button', { name: 'Save', exact: true }).click();
  await expect(previewer(page).getByRole('button', { name: 'Saved!' })).toBeVisible();
  const patches = (await google.requests()).filter((r) => r.method === 'PATCH');
  expect(patches).toHaveLength(1);
  expect(JSON.parse(patches[0].body).description).toContain('Processing instructions: <b> *ProcReq Brighten the kitchen + fix the sky</b><br>*');

  await previewer(page).getByTitle('Close').click();
  await expect(previewer(page)).toBeHidden();
  await page.getByRole('button', { name: 'Notes', exact: true }).click();
  await expect(page.getByRole('textbox', { name: 'Processing Notes' })).toHaveValue('Brighten the kitchen + fix the sky');
  rmSync(raw, { recursive: true, force: true });
});
