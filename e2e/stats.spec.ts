// The statistics screen against serve mode and the fake Google Calendar: a
// range synced and charted, figures kept across a reopening, an expired token
// renewed in the middle of a sync, and the alerts the photographer is shown.
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { booking, FILLED_BLOCK } from '../web/src/booking/fixtures';
import { expect, type FakeGoogle, googleEvent, test } from './calendar-google-fixture';
import { NEW_ACCESS_TOKEN } from './fakes/tokenEndpoint';

const EVENTS_PATH = '/calendar/v3/calendars/primary/events';
const SHOOTS = [
  googleEvent('s1', { summary: 'Full Shoot - Oak GG', date: '2025-02-07', start: '09:00', end: '11:00', location: '12 Oak St', description: booking(FILLED_BLOCK) }),
  googleEvent('s2', { summary: 'Full Shoot - Elm', date: '2025-02-14', start: '13:00', end: '15:00', location: '9 Elm St', description: booking(FILLED_BLOCK) }),
  googleEvent('s3', { summary: 'Full Shoot - Ash', date: '2025-03-03', start: '09:00', end: '10:00', location: '3 Ash St', description: booking(FILLED_BLOCK) }),
  googleEvent('o1', { summary: 'Open', date: '2025-03-04', start: '09:00', end: '12:00' }),
];

/** A queue file for the dialog plug-in; what it showed is read back from its ".shown" file. */
function dialogQueue() {
  const file = join(mkdtempSync(join(tmpdir(), 'quell-stats-dialogs-')), 'answers.json');
  writeFileSync(file, '[]');
  return {
    env: { QUELLSTONE_DIALOG_ANSWERS: file },
    messages(): string[] {
      let text = '';
      try {
        text = readFileSync(`${file}.shown`, 'utf8');
      } catch {
        return [];
      }
      return text
        .trim()
        .split('\n')
        .filter(Boolean)
        .map((line) => JSON.parse(line) as { dialog: string; args: { message?: string } })
        .filter((shown) => shown.dialog === 'message')
        .map((shown) => shown.args.message ?? '');
    },
  };
}

async function syncRange(page: Page, start: string, end: string) {
  const [startField, endField] = await page.locator('input[type="date"]').all();
  await startField.fill(start);
  await endField.fill(end);
  await page.getByRole('button', { name: 'Custom Sync' }).click();
}

/** The fetches of the synced range that reached the calendar service. */
const rangeFetches = async (google: FakeGoogle) =>
  (await google.requests()).filter((r) => r.method === 'GET' && r.path === EVENTS_PATH && (r as { target?: string }).target?.includes('2025-02-01'));

test('a range is synced, summed and charted', async ({ page, openWithGoogle }) => {
  const dialogs = dialogQueue();
  await openWithGoogle({ calendar: { events: SHOOTS } }, { storage: { last_active_tab: 'stats' }, env: dialogs.env });
  await syncRange(page, '2025-02-01', '2025-03-05');
  await expect(page.getByTestId('summary-totalShoots')).toHaveText('3');
  await expect(page.getByTestId('summary-groundImages')).toHaveText('75');
  await expect(page.getByTestId('summary-totalRaw')).toHaveText('270');
  await expect(page.getByTestId('summary-greenGrass')).toHaveText('1');
  await expect(page.getByText('Volume vs. Market Trends')).toBeVisible();
  await expect(page.getByText('Yearly Overlay', { exact: true })).toBeVisible();
  await expect(page.getByRole('cell', { name: '25 Images' })).toBeVisible();
  // Friday, Friday, Monday.
  const weekly = page.locator('section', { hasText: 'Weekly Breakdown' });
  await expect(weekly.getByRole('cell')).toHaveText(['2', '0', '0', '1', '0', '0', '0']);
  expect(dialogs.messages()).toEqual([]);
});

test('reopened, the screen shows the kept figures and the growth of 13 stored months', async ({ page, openWithGoogle }) => {
  const point = (month: string, shoots: number) => ({
    month, shoots, marketRate: 6.1, Standard: shoots, Premium: 0, Luxury: 0, AttachmentRate: 0, AddonRate: 0,
    revenue: 200 * shoots, incomeBase: 200 * shoots, flatIncome: 0, travelComp: 0,
  });
  const months = Array.from({ length: 13 }, (_, i) => point(`${2024 + Math.floor((i + 2) / 12)}-${String(((i + 2) % 12) + 1).padStart(2, '0')}`, i === 12 ? 12 : 8));
  await openWithGoogle(
    { calendar: { events: [] } },
    { storage: { last_active_tab: 'stats', dev_stats_trends: JSON.stringify(months), dev_stats_data: JSON.stringify({ totalShoots: 108 }) } },
  );
  await expect(page.getByText('YoY Growth: ▲ 50.0%')).toBeVisible();
  await expect(page.getByTestId('summary-totalShoots')).toHaveText('108');
  await page.getByRole('button', { name: 'Calendar' }).click();
  await page.getByRole('button', { name: 'Stats' }).click();
  await expect(page.getByText('YoY Growth: ▲ 50.0%')).toBeVisible();
});

test('an expired token is renewed once and the sync goes through', async ({ page, openWithGoogle, tokenEndpoint }) => {
  const dialogs = dialogQueue();
  // The stored access token is no longer accepted; the renewed one is.
  const { google } = await openWithGoogle(
    { calendar: { events: SHOOTS }, access_tokens: [NEW_ACCESS_TOKEN] },
    { storage: { last_active_tab: 'stats' }, deployment: { google_token_endpoint: tokenEndpoint.url }, env: dialogs.env },
  );
  await syncRange(page, '2025-02-01', '2025-03-05');
  await expect(page.getByTestId('summary-totalShoots')).toHaveText('3');
  expect(tokenEndpoint.forms()).toHaveLength(1);
  expect(await rangeFetches(google)).toHaveLength(2);
  expect(dialogs.messages()).toEqual([]);
  await expect(page.getByRole('button', { name: 'Custom Sync' })).toBeEnabled();
});

test('a fetch that fails twice alerts and keeps the figures; the restart refusal is shown', async ({ page, openWithGoogle }) => {
  const dialogs = dialogQueue();
  const { google } = await openWithGoogle(
    { calendar: { events: SHOOTS }, faults: [{ method: 'GET', path: EVENTS_PATH, query_contains: '2025-02-01', status: 503 }] },
    { storage: { last_active_tab: 'stats', dev_stats_data: JSON.stringify({ totalShoots: 4 }) }, env: dialogs.env },
  );
  await syncRange(page, '2025-02-01', '2025-03-05');
  await expect.poll(() => dialogs.messages()).toEqual(['Error syncing data. Ensure your Google account is connected.']);
  expect(await rangeFetches(google)).toHaveLength(2);
  await expect(page.getByTestId('summary-totalShoots')).toHaveText('4');

  await page.getByRole('button', { name: 'Force Restart App' }).click();
  await expect
    .poll(() => dialogs.messages().slice(1))
    .toEqual(['Restart is not available: Command plugin:process|restart not allowed by ACL']);
});
