// The calendar screen end to end: serve mode's native calendar and safety
// commands talking to the fake Google Calendar and census servers.
import { booking, BLANK_BLOCK } from '../web/src/booking/fixtures';
import { CENSUS_KEY, expect, googleEvent, placedAt, test } from './calendar-google-fixture';

const ADDRESS = '700 Lavaca St, Austin, TX 78701';
const SHOOT = googleEvent('shoot-1', {
  summary: 'Full Shoot - Lavaca',
  date: '2025-03-05',
  start: '09:00',
  end: '11:00',
  location: ADDRESS,
  description: booking(BLANK_BLOCK),
});
// After the change to summer time on 9 March.
const OTHER = googleEvent('shoot-2', {
  summary: 'Twilight - Elm',
  date: '2025-03-12',
  start: '18:00',
  end: '19:00',
  offset: '-05:00',
  location: '9 Elm St',
});
const SLOT = googleEvent('slot-1', { summary: 'Open', date: '2025-03-06', start: '09:00', end: '12:00' });

// A tract far below Austin's reference value rates red.
const CENSUS = {
  geocoder: { [ADDRESS]: placedAt('Austin', '48', '453', '001100') },
  census: {
    key: CENSUS_KEY,
    tracts: { '48/453/001100': [['B25077_001E', 'state', 'county', 'tract'], ['200000', '48', '453', '001100']] },
  },
};

const card = (page: import('@playwright/test').Page, summary: string) => page.locator('.event-card', { hasText: summary });

test('the week from the calendar service: cards, tags from the services, "No shoots scheduled"', async ({ page, openWithGoogle }) => {
  await openWithGoogle({ calendar: { events: [SHOOT, SLOT, OTHER] }, ...CENSUS });
  await expect(card(page, 'Full Shoot - Lavaca')).toContainText('9:00am');
  for (const tag of ['Aerials', 'Floor Plan', 'Measurement']) await expect(card(page, 'Full Shoot - Lavaca')).toContainText(tag);
  await expect(page.locator('#today-card')).toContainText('Full Shoot - Lavaca');
  await expect(page.locator('.app-card[data-date-key="2025-03-06"]')).toContainText('No shoots scheduled');
  await expect(page.getByText('Twilight - Elm')).toHaveCount(0);
  await page.getByTitle('Next').click();
  await expect(card(page, 'Twilight - Elm')).toContainText('6:00pm');
});

test('search asks the calendar service, and falls back to the loaded week when it fails', async ({ page, openWithGoogle, consoleLines }) => {
  await openWithGoogle({
    calendar: { events: [SHOOT, OTHER] },
    faults: [{ method: 'GET', path: '/calendar/v3/calendars/primary/events', query_contains: 'q=lavaca', status: 503 }],
  });
  await expect(card(page, 'Full Shoot - Lavaca')).toBeVisible();
  await page.getByLabel('Search calendar').fill('elm');
  await expect(page.getByRole('option')).toContainText('Twilight - Elm');
  await page.getByLabel('Search calendar').fill('lavaca');
  await expect(page.getByRole('option')).toHaveCount(1);
  await expect(page.getByRole('option')).toContainText('2025-03-05 @ 9:00am');
  expect(consoleLines.filter((l) => l.startsWith('Backend search failed. Falling back to local week search.'))).toEqual([
    expect.stringContaining('Google API Search Error: 503'),
  ]);
});

test('notes saved in the editor reach the calendar service and are read back after a reload', async ({ page, openWithGoogle }) => {
  const { google } = await openWithGoogle({ calendar: { events: [SHOOT] }, ...CENSUS });
  await card(page, 'Full Shoot - Lavaca').getByRole('button', { name: 'Do Notes' }).click();
  const editor = page.getByRole('dialog', { name: 'Edit Notes' });
  await editor.getByTitle('Auto Fill known fields').click();
  await editor.getByLabel('Kitchen:').fill('12x14');
  await editor.getByLabel('Living Room:').fill('16x20');
  await editor.getByRole('textbox', { name: 'Processing Instructions' }).fill('Brighten the kitchen');
  await editor.getByRole('button', { name: 'Save' }).click();
  await expect(editor).toHaveCount(0);

  const patches = (await google.requests()).filter((r) => r.method === 'PATCH');
  expect(patches).toHaveLength(1);
  expect(JSON.parse(patches[0]?.body ?? '{}').description).toContain('Kitchen: 12x14<br><br>');

  await page.getByRole('dialog', { name: 'Full Shoot - Lavaca' }).getByTitle('Close').click();
  await expect(page.getByRole('dialog', { name: 'Full Shoot - Lavaca' })).toHaveCount(0);
  await page.reload();
  await expect(card(page, 'Full Shoot - Lavaca')).toBeVisible();
  await expect(card(page, 'Full Shoot - Lavaca').getByRole('button')).toHaveCount(0);
  await card(page, 'Full Shoot - Lavaca').click();
  await page.getByRole('button', { name: 'Edit Notes' }).click();
  await expect(page.getByLabel('Kitchen:')).toHaveValue('12x14');
  await expect(page.getByRole('textbox', { name: 'Processing Instructions' })).toHaveValue('Brighten the kitchen');
});

test('the safety dot comes from the census service once, and the matrix explains it', async ({ page, openWithGoogle }) => {
  const { google } = await openWithGoogle({ calendar: { events: [SHOOT] }, ...CENSUS });
  await expect(card(page, 'Full Shoot - Lavaca').getByTestId('safety-dot')).toHaveAttribute('data-tier', 'red');
  const lookups = async () => (await google.requests()).filter((r) => r.path.endsWith('/onelineaddress')).length;
  expect(await lookups()).toBe(1);
  await page.reload();
  await expect(card(page, 'Full Shoot - Lavaca').getByTestId('safety-dot')).toHaveAttribute('data-tier', 'red');
  expect(await lookups()).toBe(1);
  await card(page, 'Full Shoot - Lavaca').getByTitle('What does this color mean?').click();
  const matrix = page.getByRole('dialog', { name: 'Location Safety Matrix' });
  await expect(matrix).toContainText('Red (Elevated Risk)');
  await expect(page.getByRole('dialog', { name: 'Full Shoot - Lavaca' })).toHaveCount(0);
  await matrix.getByTitle('View Disclaimer').click();
  await expect(matrix).toContainText('This tool calculates risk algorithmically using historical census data.');
  await matrix.getByRole('button', { name: 'Close' }).click();
  await expect(matrix).toHaveCount(0);
});
