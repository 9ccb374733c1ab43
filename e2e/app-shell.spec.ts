// The application shell in serve mode: start tab and period, typed settings that
// survive a reload, the phone layout and its offline rule, the transfer card and
// the crash report.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { emitNativeEvent, expect, storageValue, test } from './fakes/appFixture';
import { ok } from './fakes/nativeCommandStubs';

// The calendar screen is showing when its date picker is (signed in or not).
const calendarShown = (page: Page) => page.getByLabel('Jump to date');
const rootBackground = (page: Page) => page.locator('.app-root').evaluate((el) => getComputedStyle(el).backgroundColor);
const osTypeOf = (page: Page) =>
  page.evaluate(() => (window as unknown as { __QUELL_OS__?: { type?: string } }).__QUELL_OS__?.type ?? null);

test('empty storage opens Calendar in Week view on today', async ({ page, openApp }) => {
  await openApp();
  await expect(calendarShown(page)).toBeVisible();
  await expect(page.locator('.app-root')).toHaveAttribute('data-layout', 'desktop');
  const today = await page.evaluate(() => {
    const d = new Date();
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  });
  await expect(calendarShown(page)).toHaveValue(today);
  expect(await storageValue(page, 'calendar_view_preference')).toBe('Week');
  expect(await storageValue(page, 'last_active_tab')).toBe('calendar');
  await expect(page.getByRole('button', { name: 'Sign in', exact: true })).toBeVisible();
});

test('settings are typed, written to the store and kept across a reload', async ({ page, openApp }) => {
  const app = await openApp({
    dataFiles: { '.settings.dat': JSON.stringify({ darkMode: 'true', conflictAction: 'skip', reminderMinutes: '45' }) },
  });
  expect(await rootBackground(page)).toBe('rgb(255, 255, 255)');
  const settingsFile = () => JSON.parse(readFileSync(join(app.dataDir, '.settings.dat'), 'utf8'));
  await expect.poll(() => settingsFile().numberVideosInOrder).toBe(true);

  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByPlaceholder('Search settings...').fill('dark');
  await page.getByText('Enable Dark Mode').click();
  await expect.poll(() => rootBackground(page)).toBe('rgb(30, 30, 30)');
  await expect.poll(() => settingsFile().darkMode).toBe(true);

  await page.reload();
  await expect(page.locator('.app-root')).toBeVisible();
  await expect.poll(() => rootBackground(page)).toBe('rgb(30, 30, 30)');
  expect(await storageValue(page, 'last_active_tab')).toBe('settings');
  await page.getByPlaceholder('Search settings...').fill('conflict');
  await expect(page.getByRole('combobox', { name: /If File Exists on Server/ })).toHaveValue('skip');
  await page.getByPlaceholder('Search settings...').fill('remind');
  await expect(page.getByRole('combobox', { name: 'Remind me:' })).toHaveValue('30');
});

test('a phone gets the bottom bar and loses every tab but Calendar offline', async ({ page, context, openApp }) => {
  await openApp({ osType: 'ios' });
  test.skip((await osTypeOf(page)) !== 'ios', 'serve mode does not take QUELLSTONE_TEST_OS_TYPE yet');
  await expect(page.locator('.app-root')).toHaveAttribute('data-layout', 'mobile');
  const bar = page.getByRole('navigation', { name: 'Main navigation' });
  await expect(bar.getByRole('button')).toHaveText(['Calendar', 'Folders', 'Upload', 'Stats', 'Settings']);
  await expect(page.getByRole('button', { name: 'Sign In', exact: true })).toBeVisible();

  await bar.getByRole('button', { name: 'Settings' }).click();
  await expect(page.getByTestId('build-line')).toHaveText('iOS Build: 619262');

  await context.setOffline(true);
  await expect(calendarShown(page)).toBeVisible();
  for (const label of ['Folders', 'Upload', 'Stats', 'Settings']) {
    await expect(bar.getByRole('button', { name: label })).toBeDisabled();
  }
  await context.setOffline(false);
  await expect(bar.getByRole('button', { name: 'Stats' })).toBeEnabled();
  await expect(calendarShown(page)).toBeVisible();
});

test('the transfer card follows progress events and its stop button cancels', async ({ page, openApp }) => {
  await openApp();
  const card = page.getByTestId('transfer-card');
  await expect(card).toHaveCount(0);
  await emitNativeEvent(page, 'upload-progress', { percentage: 40, speed: '3.2 MB/s', filename: '/shoot/IMG_0001.jpg' });
  await expect(card).toContainText('/shoot/IMG_0001.jpg');
  await expect(card).toContainText('3.2 MB/s');
  await expect(card).not.toContainText('Total Progress');

  await page.getByRole('button', { name: 'Upload' }).click();
  await expect(card).toHaveCount(0);
  await page.getByRole('button', { name: 'Stats' }).click();
  await expect(card).toBeVisible();

  await emitNativeEvent(page, 'upload-log', { message: '✅ Uploaded IMG_0001.jpg', log_type: 'success' });
  await page.getByRole('button', { name: 'Stop Transfer' }).click();
  await expect(card).toHaveCount(0);
  const logs = JSON.parse((await storageValue(page, 'uploadTab_logs')) ?? '[]') as Array<{ message: string; type: string }>;
  expect(logs.slice(-2).map((e) => [e.message, e.type])).toEqual([
    ['✅ Uploaded IMG_0001.jpg', 'success'],
    ['Transfer cancelled.', 'error'],
  ]);
});

test('a screen that throws is reported through log_frontend_error', async ({ page, openApp, stubs }) => {
  // A malformed answer makes the release-notes list throw while rendering.
  stubs.set('get_changelogs', () => ok({ version: '4.2.0' }));
  const app = await openApp();
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('button', { name: 'Change Logs' }).click();
  await expect(page.getByText('Something went wrong.')).toBeVisible();
  await expect(page.getByText('A crash report has been saved to your logs.')).toBeVisible();
  const crashLog = join(app.configDir, 'frontend_crashes.log');
  await expect.poll(() => {
    try {
      return readFileSync(crashLog, 'utf8');
    } catch {
      return '';
    }
  }).toContain('FRONTEND CRASH');
  // Message, then the interface library's component stack (names are minified in the build).
  expect(readFileSync(crashLog, 'utf8')).toMatch(/\] FRONTEND CRASH\nMessage: [\w$.]+ is not a function\nStack: \s*at \S/);
});
