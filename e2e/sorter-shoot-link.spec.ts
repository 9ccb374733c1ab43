// The sorter's link to the booking end to end: serve mode against the fake
// Google Calendar, with shoot and raw folders written by the test. Expected
// counts, notes written into the booking and read back, Save & Sort with its
// confirmations and a failed commit retried, "Create", and today's shoots
// beside the import panel through token renewal and its failures.
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { BLANK_BLOCK, NOTES_HEADING } from '../web/src/booking/fixtures';
import { expect, googleEvent, RENEWED_TOKEN, test } from './availability-kit';

const DATE = '3-5-25';
const SHOOT = '1_9am_700_Lavaca_JohnSmith';
const EVENTS = '/calendar/v3/calendars/primary/events';

const BOOKING = googleEvent('shoot', {
  summary: 'Full Shoot - Lavaca',
  date: '2025-03-05',
  start: '09:00',
  end: '11:00',
  location: '700 Lavaca St, Austin, TX 78701',
  description:
    '<b>Services:</b><br>Full Shoot: 25<br>Aerial Photos: 5<br>%%<br><b>Client Profile:</b><br>Name: John Smith<br>' +
    `Company: Lone Star Realty<br>${NOTES_HEADING}${BLANK_BLOCK}<br>______________<br>Office use<br>`,
});
// An open slot at the booking's own time, listed first.
const SLOT = googleEvent('slot', { summary: 'Open', date: '2025-03-05', start: '09:00', end: '10:00' });

let parent = '';
test.beforeEach(() => {
  parent = mkdtempSync(join(tmpdir(), 'quell-shoot-link-'));
});
test.afterEach(() => rmSync(parent, { recursive: true, force: true }));

function shootFolder(): string {
  const folder = join(parent, 'shoots', DATE, SHOOT);
  mkdirSync(folder, { recursive: true });
  return folder;
}

function rawFile(name: string): string {
  mkdirSync(join(parent, 'raw'), { recursive: true });
  const path = join(parent, 'raw', name);
  writeFileSync(path, `picture ${name}`);
  return path;
}

function stack(id: string, group: string, names: string[]) {
  const paths = names.map(rawFile);
  return { id, primary_path: paths[0], all_exposures: paths, room_label: group, timestamp: 1741186800, asset_type: 'Bracket', name: names[0] };
}

/** The sorter tab aimed at the shoot folder of the booking, with these stacks sorted already. */
function sorterStorage(sorted: unknown[] = []): Record<string, string> {
  return {
    last_active_tab: 'sorter',
    sorter_base_output: join(parent, 'shoots'),
    sorter_selected_date: DATE,
    sorter_selected_shoot: SHOOT,
    sorter_global_sorted: JSON.stringify(sorted),
  };
}

const sortedPanel = (page: Page) => page.getByRole('region', { name: 'Sorted' });
const notesField = (page: Page) => page.getByRole('textbox', { name: 'Processing Notes' });
const patchesOf = (requests: { method: string; path: string; body: string }[], id: string) =>
  requests.filter((r) => r.method === 'PATCH' && r.path === `${EVENTS}/${id}`).map((r) => JSON.parse(r.body).description as string);

async function openNotes(page: Page) {
  await page.getByRole('button', { name: 'Notes', exact: true }).click();
  await expect(notesField(page)).toHaveAttribute('placeholder', 'Type your processing request here...');
}

/** Clicks Save & Sort and accepts the confirmations named, in order. */
async function saveAndSort(page: Page, confirmations: Array<[string, string]>) {
  await page.getByRole('button', { name: 'Save & Sort' }).click();
  for (const [dialog, button] of confirmations) {
    const shown = page.getByRole('dialog', { name: dialog });
    await expect(shown).toBeVisible();
    await shown.getByRole('button', { name: button }).click();
    await expect(shown).toHaveCount(0);
  }
}

test('badges from the booking; notes "a < b & c" saved into the booking, not the slot, read back and saved again unchanged', async ({
  page,
  openCalendar,
}) => {
  shootFolder();
  const { google } = await openCalendar([SLOT, BOOKING], { storage: sorterStorage() });
  await expect(page.getByLabel('Expected counts')).toHaveText(/25 images\s*5 aerials/);

  await openNotes(page);
  await expect(notesField(page)).toHaveValue('');
  await notesField(page).fill('a < b & c');
  await expect(page.getByText('Unsaved Draft')).toBeVisible();
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  await expect(page.getByRole('button', { name: 'Saved!' })).toBeVisible();
  await expect(page.getByText('Unsaved Draft')).toHaveCount(0);

  const first = patchesOf(await google.requests(), 'shoot');
  expect(first).toHaveLength(1);
  expect(first[0]).toContain('Processing instructions: <b> *ProcReq a &lt; b &amp; c</b><br>*<br>______________<br>Office use<br>');
  expect(patchesOf(await google.requests(), 'slot')).toEqual([]);

  await page.reload();
  await openNotes(page);
  await expect(notesField(page)).toHaveValue('a < b & c');
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  await expect(page.getByRole('button', { name: 'Saved!' })).toBeVisible();
  const both = patchesOf(await google.requests(), 'shoot');
  expect(both).toHaveLength(2);
  expect(both[1]).toBe(both[0]);
});

test('Save & Sort asks about existing media, the counts and the notes, then lands the files in the group folders', async ({
  page,
  openCalendar,
}) => {
  const folder = shootFolder();
  writeFileSync(join(folder, 'earlier.jpg'), 'earlier');
  const sorted = [stack('m', 'Main', ['a1.jpg', 'a2.jpg']), stack('x', 'Extras', ['x1.jpg']), stack('d', 'Aerials', ['d1.jpg'])];
  await openCalendar([BOOKING], { storage: sorterStorage(sorted) });
  await expect(page.getByLabel('Expected counts')).toHaveText(/25 images/);

  await page.getByRole('button', { name: 'Save & Sort' }).click();
  await page.getByRole('dialog', { name: 'Existing Media Found' }).getByRole('button', { name: 'Yes, Continue' }).click();
  const mismatch = page.getByRole('dialog', { name: 'Image Count Mismatch' });
  await expect(mismatch).toContainText('Images: 1 / 25');
  await expect(mismatch).toContainText('Aerials: 1 / 5');
  await mismatch.getByRole('button', { name: 'Yes, Save Anyway' }).click();
  await page.getByRole('dialog', { name: 'Missing Notes' }).getByRole('button', { name: 'Yes, Save Anyway' }).click();

  await expect(page.getByRole('button', { name: 'Finished!' })).toBeVisible();
  expect(readdirSync(folder).sort()).toEqual(['Aerials', 'Extras', 'a1.jpg', 'a2.jpg', 'earlier.jpg']);
  expect(readFileSync(join(folder, 'Extras', 'x1.jpg'), 'utf8')).toBe('picture x1.jpg');
  expect(readdirSync(join(folder, 'Aerials'))).toEqual(['d1.jpg']);
  expect(readdirSync(join(parent, 'raw'))).toEqual([]);
  await expect(sortedPanel(page).getByText('a1.jpg')).toHaveCount(0);
});

test('a commit failing at its second stack keeps only what did not move, and the retry lands the rest', async ({ page, openCalendar, dialogs }) => {
  const folder = shootFolder();
  // A file where the extras folder belongs: the "Extras" stack cannot move.
  writeFileSync(join(folder, 'Extras'), 'in the way');
  const sorted = [stack('m', 'Main', ['a1.jpg', 'a2.jpg']), stack('x', 'Extras', ['x1.jpg'])];
  await openCalendar([BOOKING], { storage: sorterStorage(sorted) });
  await expect(page.getByLabel('Expected counts')).toHaveText(/25 images/);
  await openNotes(page);
  await notesField(page).fill('Warm');
  const confirmations: Array<[string, string]> = [
    ['Existing Media Found', 'Yes, Continue'],
    ['Image Count Mismatch', 'Yes, Save Anyway'],
  ];

  await saveAndSort(page, confirmations);
  await expect.poll(() => dialogs.messages()).toEqual(['Error committing files: Copy failed: Not a directory (os error 20)']);
  expect(readdirSync(folder).sort()).toEqual(['Extras', 'a1.jpg', 'a2.jpg']);
  await expect(sortedPanel(page).getByText('x1.jpg')).toBeVisible();
  await expect(sortedPanel(page).getByText('a1.jpg')).toHaveCount(0);

  rmSync(join(folder, 'Extras'));
  await saveAndSort(page, confirmations);
  await expect(page.getByRole('button', { name: 'Finished!' })).toBeVisible();
  expect(readdirSync(join(folder, 'Extras'))).toEqual(['x1.jpg']);
  expect(dialogs.messages()).toHaveLength(1);
  expect(readdirSync(join(parent, 'raw'))).toEqual([]);
});

test('"Create" builds the date and shoot folders of the day\'s bookings and makes the new shoot the target', async ({ page, openCalendar }) => {
  mkdirSync(join(parent, 'shoots'));
  const second = googleEvent('second', {
    summary: 'Twilight - Elm',
    date: '2025-03-05',
    start: '18:00',
    end: '19:00',
    location: '9 Elm St, Austin, TX',
    description: `<b>Client Profile:</b><br>Name: Ann Lee<br>Company: X<br>${NOTES_HEADING}${BLANK_BLOCK}`,
  });
  await openCalendar([SLOT, BOOKING, second], { storage: { last_active_tab: 'sorter', sorter_base_output: join(parent, 'shoots') } });
  await page.getByRole('button', { name: 'Setup' }).click();
  const setup = page.getByRole('dialog', { name: 'Setup' });
  await expect(setup.getByRole('button', { name: 'Create', exact: true })).toBeEnabled();
  await setup.getByRole('button', { name: 'Create', exact: true }).click();
  await expect(setup.getByRole('button', { name: 'Created!' })).toBeVisible();

  const day = join(parent, 'shoots', DATE);
  expect(readdirSync(day).sort()).toEqual([SHOOT, '2_6pm_9_Elm_AnnLee']);
  expect(readdirSync(join(day, SHOOT)).sort()).toEqual(['700_Lavaca_Aerials', '700_Lavaca_Extras']);
  await expect(setup.getByLabel('Target shoot')).toHaveValue(SHOOT);
});

test.describe("today's shoots beside the import panel", () => {
  async function openSidePanel(page: Page) {
    await page.getByRole('region', { name: 'Unsorted' }).getByRole('button', { name: 'Import Media' }).click();
    const panel = page.getByRole('dialog', { name: 'Import Media' });
    await panel.getByTitle('Toggle Calendar Panel').click();
    return panel.getByRole('complementary', { name: 'Calendar' });
  }

  test('a refused token is renewed once and the read retried; slots are left out', async ({ page, openCalendar }) => {
    const { google } = await openCalendar([SLOT, BOOKING], { storage: { last_active_tab: 'sorter' } });
    await expect(page.getByTestId('sorter-tab')).toBeVisible();
    await google.expireAccessTokens();
    const side = await openSidePanel(page);
    await expect(side.getByTestId('todays-shoot')).toHaveCount(1);
    await expect(side.getByTestId('todays-shoot')).toContainText('Full Shoot - Lavaca');
    await expect(side.getByTestId('todays-shoot')).toContainText('700 Lavaca St, Austin, TX 78701');
    const requests = await google.requests();
    expect(requests.filter((r) => r.path === '/token')).toHaveLength(1);
    expect(requests.filter((r) => r.path === EVENTS && r.authorization === `Bearer ${RENEWED_TOKEN}`)).toHaveLength(1);
  });

  test('a refused renewal signs out of the calendar and asks for a sign-in', async ({ page, openCalendar }) => {
    const { app, google } = await openCalendar([BOOKING], { storage: { last_active_tab: 'sorter' }, seed: { refresh_tokens: {} } });
    await expect(page.getByTestId('sorter-tab')).toBeVisible();
    await google.expireAccessTokens();
    const side = await openSidePanel(page);
    await expect(side.getByRole('alert')).toContainText('Could not load calendar');
    await expect(side.getByRole('alert')).toContainText('Sign in to Google Calendar in the Calendar tab.');
    expect(existsSync(join(app.configDir, 'token.json'))).toBe(false);
  });

  test('an unreachable token endpoint keeps the sign-in and shows the error', async ({ page, openCalendar }) => {
    const { app, google } = await openCalendar([BOOKING], {
      storage: { last_active_tab: 'sorter' },
      deployment: { google_token_endpoint: 'https://127.0.0.1:1/token' },
    });
    await expect(page.getByTestId('sorter-tab')).toBeVisible();
    await google.expireAccessTokens();
    const side = await openSidePanel(page);
    await expect(side.getByRole('alert')).toContainText('Could not load calendar');
    expect(existsSync(join(app.configDir, 'token.json'))).toBe(true);
    await google.requests().then((requests) => expect(requests.filter((r) => r.path === '/token')).toEqual([]));
  });
});
