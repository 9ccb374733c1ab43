// The folder generator end to end: bookings from the fake Google Calendar,
// the folder tree that serve mode's native command creates on disk, and the
// token renewal that the generator shares with the availability manager.
import { mkdirSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import type { Page } from '@playwright/test';
import { BLANK_BLOCK, NOTES_HEADING } from '../web/src/booking/fixtures';
import { actionsDialog, expect, googleEvent, openManager, RENEWED_TOKEN, slotRow, test } from './availability-kit';

const EVENTS = '/calendar/v3/calendars/primary/events';

/** A booking as the firm's booking system writes it: services, the client, then the notes block. */
function bookingText(client: string, services: string): string {
  return `<b>Services:</b><br>${services}<br>%%<br><b>Client Profile:</b><br>Name: ${client}<br>Company: Lone Star Realty<br>${NOTES_HEADING}${BLANK_BLOCK}`;
}

const BOOKINGS = [
  googleEvent('b1', {
    summary: 'Full Shoot - Lee',
    date: '2025-03-05',
    start: '09:00',
    end: '11:00',
    location: '123 1/2 Main St, Austin, TX 78701',
    description: bookingText('Ann Lee', 'Full Shoot: 25'),
  }),
  googleEvent('b2', {
    summary: 'Full Shoot - Patel',
    date: '2025-03-05',
    start: '13:30',
    end: '15:00',
    location: '4500 Oak Hollow Dr Apt 12B, Austin, TX',
    description: bookingText('Raj Patel', 'Full Shoot: 25<br>Aerial Photos: 5'),
  }),
  googleEvent('b3', {
    summary: 'Doe SDR',
    date: '2025-03-06',
    start: '10:00',
    end: '11:00',
    location: '77 Main St N, Austin, TX',
    description: bookingText('Jane Doe', 'Full Shoot: 25'),
  }),
];
const OPEN_THU = googleEvent('open-thu', { summary: 'Open', date: '2025-03-06', start: '09:00', end: '10:00' });

/** Every file and folder under `root`, as paths relative to it. */
function tree(root: string): string[] {
  const found: string[] = [];
  const walk = (dir: string) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      found.push(relative(root, path));
      if (statSync(path).isDirectory()) walk(path);
    }
  };
  walk(root);
  return found.sort();
}

let parent = '';
test.beforeEach(() => {
  parent = mkdtempSync(join(tmpdir(), 'quell-generator-'));
});
test.afterEach(() => rmSync(parent, { recursive: true, force: true }));

/** The generator tab of a page that opened on the calendar, its output folder chosen through Browse. */
async function generatorWithFolder(page: Page, dialogs: { answer(...a: unknown[]): void }, output: string) {
  await page.evaluate(() => localStorage.setItem('last_active_tab', 'generator'));
  await page.reload();
  await expect(page.getByRole('button', { name: /Generate Folders/ })).toBeEnabled();
  dialogs.answer(output);
  await page.getByRole('button', { name: /Browse/ }).click();
  await expect(page.locator('#generator-output')).toHaveValue(output);
}

test('creates the day and shoot folders of three bookings on two days, and nothing outside the chosen folder', async ({
  page,
  openCalendar,
  dialogs,
}) => {
  const { app } = await openCalendar([...BOOKINGS, OPEN_THU]);
  await expect(page.locator('.event-card', { hasText: 'Full Shoot - Lee' })).toBeVisible();
  const output = join(parent, 'shoots');
  mkdirSync(output);
  await generatorWithFolder(page, dialogs, output);
  await page.getByLabel('End Date').fill('2025-03-06');
  await page.getByRole('button', { name: /Generate Folders/ }).click();

  const results = page.locator('.results-container');
  await expect(results).toContainText('Success! Created 3 folders:');
  await expect(results.locator('li')).toHaveText([
    '1.3-5-25 / 1_9am_123_1-2Main_AnnLee',
    '2.3-5-25 / 2_130pm_4500_OakHollow_12B_RajPatel',
    '3.3-6-25 / 1_10am_77_Main_N_JaneDoe_SDRush',
  ]);
  expect(tree(output)).toEqual([
    '3-5-25',
    '3-5-25/1_9am_123_1-2Main_AnnLee',
    '3-5-25/1_9am_123_1-2Main_AnnLee/123_1-2Main_Extras',
    '3-5-25/2_130pm_4500_OakHollow_12B_RajPatel',
    '3-5-25/2_130pm_4500_OakHollow_12B_RajPatel/4500_OakHollow_12B_Aerials',
    '3-5-25/2_130pm_4500_OakHollow_12B_RajPatel/4500_OakHollow_12B_Extras',
    '3-6-25',
    '3-6-25/1_10am_77_Main_N_JaneDoe_SDRush',
    '3-6-25/1_10am_77_Main_N_JaneDoe_SDRush/77_Main_N_Extras',
  ]);
  expect(readdirSync(parent)).toEqual(['shoots']);
  expect(tree(join(app.root, 'home')).filter((path) => !path.startsWith('.'))).toEqual([]);
});

test('an expired token with the generator fetch and a reschedule slot load at once: one renewal, both retried and answered', async ({
  page,
  openCalendar,
  dialogs,
}) => {
  test.setTimeout(90_000);
  const shoot = { ...BOOKINGS[0], id: 'shoot' };
  const { google } = await openCalendar([shoot, OPEN_THU]);
  await expect(page.locator('.event-card', { hasText: 'Full Shoot - Lee' })).toBeVisible();
  const output = join(parent, 'shoots');
  mkdirSync(output);
  await generatorWithFolder(page, dialogs, output);

  // The generator's read is held back until the token has expired; the renewal takes its time.
  await google.addFaults({ method: 'GET', path: EVENTS, delay_ms: 8000, times: 1 }, { method: 'POST', path: '/token', delay_ms: 6000, times: 1 });
  await page.getByRole('button', { name: /Generate Folders/ }).click();
  await page.getByRole('button', { name: 'Calendar', exact: true }).click();
  const sheet = await openManager(page);
  await slotRow(sheet, '2025-03-05', '9:00am').click();
  await actionsDialog(page).getByRole('button', { name: /Reschedule Shoot/ }).click();
  const list = actionsDialog(page).getByLabel('Slot');
  await expect(list.locator('option')).toHaveText(['-- Slots for 2025-03-05 --', 'No open slots on this day']);

  await google.expireAccessTokens();
  await actionsDialog(page).getByLabel('New date').fill('2025-03-06');
  await expect(list.locator('option')).toHaveText(['-- Slots for 2025-03-06 --', '9:00am - Open'], { timeout: 30_000 });
  await expect.poll(() => tree(output), { timeout: 30_000 }).toContain('3-5-25/1_9am_123_1-2Main_AnnLee/123_1-2Main_Extras');

  const requests = await google.requests();
  expect(requests.filter((r) => r.path === '/token')).toHaveLength(1);
  // Each call retried once with the renewed token: the generator's range and the slot list's Thursday.
  const retried = requests.filter((r) => r.method === 'GET' && r.path === EVENTS && r.authorization === `Bearer ${RENEWED_TOKEN}`);
  expect(retried).toHaveLength(2);
  expect(new Set(retried.map((r) => JSON.stringify(r.query))).size).toBe(2);
  expect(requests.indexOf(retried[0]!)).toBeGreaterThan(requests.findIndex((r) => r.path === '/token'));
});

test.describe('on a phone', () => {
  test.use({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });

  test('every result line can be read whole, however long the folder name', async ({ page, openCalendar }) => {
    await openCalendar(BOOKINGS, { osType: 'ios' });
    await page.getByRole('button', { name: 'Folders' }).click();
    await page.getByLabel('End Date').fill('2025-03-06');
    await page.getByRole('button', { name: /Sync to Device/ }).click();
    const list = page.locator('.results-container ul');
    await expect(list.locator('li')).toHaveCount(3);
    await expect(list.locator('li').nth(1)).toContainText('2_130pm_4500_OakHollow_12B_RajPatel');
    // Nothing reaches past the card's edge, where it would be cut off.
    expect(await list.evaluate((ul) => ul.scrollWidth - ul.clientWidth)).toBeLessThanOrEqual(0);
  });
});
