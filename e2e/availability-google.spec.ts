// The availability manager end to end: serve mode's native calendar commands
// against the fake Google Calendar, dialogs answered from the scripted queue,
// and after each step the events as the calendar service now holds them.
import { booking, BLANK_BLOCK } from '../web/src/booking/fixtures';
import {
  actionsDialog,
  chicago,
  expect,
  googleEvent,
  openManager,
  slotRow,
  startOf,
  test,
  weeklyEvent,
} from './availability-kit';
import type { FakeGoogle, GoogleEvent } from './calendar-google-fixture';

const EVENTS = '/calendar/v3/calendars/primary/events';
const SHOOT = googleEvent('shoot', {
  summary: 'Full Shoot - Lee',
  date: '2025-03-05',
  start: '09:00',
  end: '11:00',
  location: '12 Elm St',
  description: booking(BLANK_BLOCK),
});
// A booking whose title reads like a slot.
const HOUSE = googleEvent('house', {
  summary: 'Open House',
  date: '2025-03-06',
  start: '14:00',
  end: '15:00',
  location: '9 Oak Ln',
  description: booking(BLANK_BLOCK),
});
const slot = (id: string, summary: string, date: string, start: string, end: string) => googleEvent(id, { summary, date, start, end });

const byId = async (google: FakeGoogle, id: string) => (await google.events()).find((e) => e.id === id);
const startingAt = (events: GoogleEvent[], date: string, time: string) => events.filter((e) => startOf(e) === chicago(date, time));
/** The week's events and series instances as the calendar lists them. */
const listed = (google: FakeGoogle) =>
  google.events(`singleEvents=true&timeMin=${encodeURIComponent('2025-03-02T00:00:00-06:00')}&timeMax=${encodeURIComponent('2025-03-09T00:00:00-06:00')}`);

test('adding slots: single and weekly, refused forms, and the overlap question', async ({ page, openCalendar, dialogs }) => {
  const { google } = await openCalendar([SHOOT]);
  const sheet = await openManager(page);
  const form = page.getByRole('dialog', { name: 'Availability form' });
  const openForm = async () => {
    await sheet.getByRole('button', { name: /Add/ }).click();
    await expect(form).toBeVisible();
  };
  const refusedWith = async (message: string, title: string) => {
    await form.getByRole('button', { name: 'Create Event' }).click();
    await expect.poll(() => dialogs.shown().at(-1)?.args).toMatchObject({ message, title });
    await expect(form).toBeVisible();
  };

  await openForm();
  await form.getByLabel('Date', { exact: true }).fill('2025-03-06');
  await form.getByLabel('Start Time').fill('13:00');
  await form.getByLabel('End Time').fill('14:00');
  await form.getByRole('button', { name: 'Create Event' }).click();
  await expect(form).toHaveCount(0);
  await expect(slotRow(sheet, '2025-03-06', '1:00pm')).toContainText('OPEN');
  const single = startingAt(await google.events(), '2025-03-06', '13:00');
  expect(single).toEqual([expect.objectContaining({ summary: 'Open' })]);
  expect(single[0]?.recurrence).toBeUndefined();

  await openForm();
  await form.getByLabel('Start Time').fill('10:00');
  await form.getByLabel('End Time').fill('10:00');
  await refusedWith('End time must be after start time.', 'Invalid Time');
  await form.getByLabel('Start Time').fill('');
  await form.getByLabel('End Time').fill('11:00');
  await refusedWith('Please enter a date, a start and an end time.', 'Invalid Time');
  await form.getByLabel('Start Time').fill('15:00');
  await form.getByLabel('End Time').fill('16:00');
  await form.getByLabel(/Repeat Weekly/).check();
  await refusedWith('Please select at least one day for recurrence.', 'Missing Days');
  expect(await google.events()).toHaveLength(2);

  await form.getByLabel(/Unavailable/).check();
  await form.getByRole('button', { name: 'T', exact: true }).first().click();
  await form.getByRole('button', { name: 'T', exact: true }).last().click();
  await form.getByRole('button', { name: 'Create Event' }).click();
  await expect(form).toHaveCount(0);
  const weekly = startingAt(await google.events(), '2025-03-05', '15:00');
  expect(weekly).toEqual([expect.objectContaining({ summary: 'Unavailable', recurrence: ['RRULE:FREQ=WEEKLY;BYDAY=TU,TH'] })]);
  await expect(slotRow(sheet, '2025-03-06', '3:00pm')).toContainText('UNAVAILABLE');

  // 9:05 is within 15 minutes of the 9:00 shoot: "Cancel" sends nothing, "Yes, Create" goes on.
  for (const [answer, count] of [[false, 3], [true, 4]] as const) {
    dialogs.answer(answer);
    await openForm();
    await form.getByLabel('Start Time').fill('09:05');
    await form.getByLabel('End Time').fill('09:30');
    await form.getByRole('button', { name: 'Create Event' }).click();
    await expect.poll(() => dialogs.shown().filter((d) => d.dialog === 'ask').length).toBe(answer ? 2 : 1);
    expect(dialogs.shown().at(-1)?.args).toMatchObject({ title: 'Potential Overlap', yesButtonLabel: 'Yes, Create', noButtonLabel: 'Cancel' });
    if (answer) await expect(form).toHaveCount(0);
    else await form.getByRole('button', { name: 'Cancel' }).click();
    await expect.poll(async () => (await google.events()).length).toBe(count);
  }
});

test('editing an instance and a series: a failed create keeps the old slot, a failed delete is reported and reloaded', async ({
  page,
  openCalendar,
  dialogs,
}) => {
  const { google } = await openCalendar([
    SHOOT,
    weeklyEvent('fri-series', { summary: 'Open', date: '2025-03-07', start: '08:00', end: '09:00' }, 'FR'),
    weeklyEvent('thu-series', { summary: 'Unavailable', date: '2025-03-06', start: '16:00', end: '17:00' }, 'TH'),
  ]);
  const sheet = await openManager(page);
  const form = page.getByRole('dialog', { name: 'Availability form' });

  // One instance; the create is refused once.
  await slotRow(sheet, '2025-03-07', '8:00am').click();
  await actionsDialog(page).getByRole('button', { name: 'Edit' }).click();
  await page.getByRole('dialog', { name: 'Edit Recurring Event' }).getByRole('button', { name: 'Just This Instance' }).click();
  await form.getByLabel('Start Time').fill('08:30');
  await form.getByLabel('End Time').fill('09:30');
  await google.addFaults({ method: 'POST', path: EVENTS, status: 500, times: 1, body: { error: { code: 500, message: 'Backend Error' } } });
  await form.getByRole('button', { name: 'Save Changes' }).click();
  await expect.poll(() => dialogs.messages().at(-1)).toMatch(/^Failed to save event:\n.*500/);
  await expect(form).toBeVisible();
  expect(startingAt(await listed(google), '2025-03-07', '08:00').map((e) => e.id)).toEqual(['fri-series_20250307T140000Z']);
  expect((await google.requests()).filter((r) => r.method === 'DELETE')).toHaveLength(0);

  await form.getByRole('button', { name: 'Save Changes' }).click();
  await expect(form).toHaveCount(0);
  await expect(slotRow(sheet, '2025-03-07', '8:30am')).toContainText('OPEN');
  await expect(slotRow(sheet, '2025-03-07', '8:00am')).toHaveCount(0);
  const friday = await listed(google);
  expect(startingAt(friday, '2025-03-07', '08:00')).toEqual([]);
  expect(startingAt(friday, '2025-03-07', '08:30')).toEqual([expect.objectContaining({ summary: 'Open' })]);
  expect(await byId(google, 'fri-series')).toBeDefined();
  expect((await google.requests()).filter((r) => r.method === 'DELETE').map((r) => r.path)).toEqual([`${EVENTS}/fri-series_20250307T140000Z`]);

  // The whole series, moved an hour later; the old series cannot be removed.
  await slotRow(sheet, '2025-03-06', '4:00pm').click();
  await actionsDialog(page).getByRole('button', { name: 'Edit' }).click();
  await page.getByRole('dialog', { name: 'Edit Recurring Event' }).getByRole('button', { name: 'Entire Series' }).click();
  await form.getByRole('button', { name: 'T', exact: true }).last().click();
  await form.getByLabel('Start Time').fill('17:00');
  await form.getByLabel('End Time').fill('18:00');
  await google.addFaults({ method: 'DELETE', path: `${EVENTS}/thu-series`, status: 500, body: { error: { code: 500 } } });
  await form.getByRole('button', { name: 'Save Changes' }).click();
  await expect
    .poll(() => dialogs.shown().at(-1)?.args)
    .toMatchObject({ message: expect.stringMatching(/^The new slot was saved, but the old one could not be removed:\n.*500/), title: 'Error', kind: 'error' });
  await expect(form).toHaveCount(0);
  await expect(actionsDialog(page)).toHaveCount(0);
  // The reload shows both series: the new one and the one that stayed.
  await expect(slotRow(sheet, '2025-03-06', '5:00pm')).toContainText('UNAVAILABLE');
  await expect(slotRow(sheet, '2025-03-06', '4:00pm')).toContainText('UNAVAILABLE');
  const stored = await google.events();
  expect(stored.find((e) => e.id === 'thu-series')).toBeDefined();
  expect(startingAt(stored, '2025-03-06', '17:00')).toEqual([
    expect.objectContaining({ summary: 'Unavailable', recurrence: ['RRULE:FREQ=WEEKLY;BYDAY=TH'] }),
  ]);
});

test('toggle, and time off over a range wider than the week, with and without a booking in it', async ({ page, openCalendar, dialogs }) => {
  const { google } = await openCalendar([
    SHOOT,
    slot('open-wed', 'Open', '2025-03-05', '14:00', '15:00'),
    slot('open-thu', 'Open', '2025-03-06', '09:00', '10:00'),
    slot('open-fri', 'Open', '2025-03-07', '10:00', '11:00'),
    slot('open-later', 'Open', '2025-03-19', '09:00', '10:00'),
    slot('unavailable-fri', 'Unavailable', '2025-03-07', '13:00', '14:00'),
  ]);
  const sheet = await openManager(page);

  await slotRow(sheet, '2025-03-06', '9:00am').click();
  await actionsDialog(page).getByRole('button', { name: /Mark as Unavailable/ }).click();
  await expect(actionsDialog(page)).toHaveCount(0);
  await expect(slotRow(sheet, '2025-03-06', '9:00am')).toContainText('UNAVAILABLE');
  expect((await byId(google, 'open-thu'))?.summary).toBe('Unavailable');

  const timeOff = page.getByRole('dialog', { name: 'Request Time Off' });
  const requestTimeOff = async (start: string, end: string) => {
    await sheet.getByRole('button', { name: /Time Off/ }).click();
    await timeOff.getByLabel('Start Date').fill(start);
    await timeOff.getByLabel('End Date').fill(end);
    await timeOff.getByRole('button', { name: /Confirm Time Off/ }).click();
  };

  // No booking from Friday to the 20th: the slot beyond the shown week is closed too.
  await requestTimeOff('2025-03-07', '2025-03-20');
  await expect.poll(() => dialogs.messages().at(-1)).toBe('Successfully marked 2 open slots as Unavailable.');
  await expect(timeOff).toHaveCount(0);
  for (const id of ['open-fri', 'open-later']) expect((await byId(google, id))?.summary).toBe('Unavailable');
  await expect(slotRow(sheet, '2025-03-07', '10:00am')).toContainText('UNAVAILABLE');

  // The booked Wednesday: the warning, the question, then only the open slot.
  dialogs.answer(true);
  await requestTimeOff('2025-03-05', '2025-03-05');
  await expect.poll(() => dialogs.messages().at(-1)).toBe('Successfully marked 1 open slots as Unavailable.');
  expect(dialogs.shown().slice(-3).map((d) => d.args.title)).toEqual(['Scheduled Shoots Detected', 'Confirm Time Off', 'Success']);
  expect((await byId(google, 'open-wed'))?.summary).toBe('Unavailable');
  expect(await byId(google, 'shoot')).toMatchObject({ summary: 'Full Shoot - Lee', location: '12 Elm St', description: booking(BLANK_BLOCK) });
});

test('a time off that fails midway stops, keeps its dialog and still reloads', async ({ page, openCalendar, dialogs }) => {
  const { google } = await openCalendar([
    slot('open-a', 'Open', '2025-03-08', '09:00', '10:00'),
    slot('open-b', 'Open', '2025-03-08', '11:00', '12:00'),
    slot('open-c', 'Open', '2025-03-08', '13:00', '14:00'),
  ]);
  const sheet = await openManager(page);
  await google.addFaults({ method: 'PATCH', path: `${EVENTS}/open-b`, status: 500, body: { error: { code: 500 } } });
  const timeOff = page.getByRole('dialog', { name: 'Request Time Off' });
  await sheet.getByRole('button', { name: /Time Off/ }).click();
  await timeOff.getByLabel('Start Date').fill('2025-03-08');
  await timeOff.getByLabel('End Date').fill('2025-03-08');
  await timeOff.getByRole('button', { name: /Confirm Time Off/ }).click();
  await expect.poll(() => dialogs.messages().at(-1)).toMatch(/^Error updating slots: .*500/);
  await expect(timeOff).toBeVisible();
  expect((await google.events()).map((e) => [e.id, e.summary])).toEqual([
    ['open-a', 'Unavailable'],
    ['open-b', 'Open'],
    ['open-c', 'Open'],
  ]);
  // The sheet shows the slot that did change.
  await expect(slotRow(sheet, '2025-03-08', '9:00am')).toContainText('UNAVAILABLE');
  await expect(slotRow(sheet, '2025-03-08', '11:00am')).toContainText('OPEN');
});

test('an "Open House" booking is never renamed, toggled, offered or swapped onto', async ({ page, openCalendar, dialogs }) => {
  const { google } = await openCalendar([SHOOT, HOUSE, slot('open-thu', 'Open', '2025-03-06', '09:00', '10:00')]);
  const sheet = await openManager(page);
  await expect(slotRow(sheet, '2025-03-06', '2:00pm')).toContainText('OPEN HOUSE');
  await slotRow(sheet, '2025-03-06', '2:00pm').click();
  const actions = actionsDialog(page);
  await expect(actions.getByRole('button', { name: /Reschedule Shoot/ })).toBeVisible();
  for (const name of ['Delete', 'Edit', /Mark as/]) await expect(actions.getByRole('button', { name })).toHaveCount(0);
  await actions.getByRole('button', { name: 'Close' }).click();

  dialogs.answer(true);
  await sheet.getByRole('button', { name: /Time Off/ }).click();
  const timeOff = page.getByRole('dialog', { name: 'Request Time Off' });
  await timeOff.getByLabel('Start Date').fill('2025-03-06');
  await timeOff.getByLabel('End Date').fill('2025-03-06');
  await timeOff.getByRole('button', { name: /Confirm Time Off/ }).click();
  await expect.poll(() => dialogs.messages().at(-1)).toBe('Successfully marked 1 open slots as Unavailable.');
  expect(dialogs.messages()).toContain('You have scheduled shoots in the time selected. Please inform the front office they need to be moved.');

  await slotRow(sheet, '2025-03-05', '9:00am').click();
  await actionsDialog(page).getByRole('button', { name: /Reschedule Shoot/ }).click();
  await actionsDialog(page).getByLabel('New date').fill('2025-03-06');
  const list = actionsDialog(page).getByLabel('Slot');
  await expect(list.locator('option').first()).toHaveText('-- Slots for 2025-03-06 --');
  await expect(list.locator('option')).toHaveText(['-- Slots for 2025-03-06 --', '9:00am - Unavailable']);

  const refusal = await page.evaluate(() =>
    (window as unknown as { __QUELL__: { invoke(c: string, a: unknown): Promise<unknown> } }).__QUELL__
      .invoke('swap_events', { workEventId: 'shoot', targetEventId: 'house' })
      .then(() => 'swapped', (error: unknown) => String(error)),
  );
  expect(refusal).toContain('Target event is a booking, not a slot');
  expect(await byId(google, 'house')).toEqual(HOUSE);
  expect(await byId(google, 'shoot')).toEqual(SHOOT);
  expect((await google.requests()).filter((r) => r.method === 'PATCH').map((r) => r.path)).toEqual([`${EVENTS}/open-thu`]);
});

test('reschedule onto an open slot; a failed or a stale slot load is never confirmable', async ({ page, openCalendar }) => {
  test.setTimeout(60_000);
  const { google } = await openCalendar([
    SHOOT,
    slot('open-thu', 'Open', '2025-03-06', '09:00', '10:00'),
    slot('unavailable-fri', 'Unavailable', '2025-03-07', '13:00', '14:00'),
  ]);
  const sheet = await openManager(page);
  await slotRow(sheet, '2025-03-05', '9:00am').click();
  const actions = actionsDialog(page);
  await actions.getByRole('button', { name: /Reschedule Shoot/ }).click();
  const date = actions.getByLabel('New date');
  const list = actions.getByLabel('Slot');
  const confirm = actions.getByRole('button', { name: 'Confirm Move' });
  await expect(list.locator('option')).toHaveText(['-- Slots for 2025-03-05 --', 'No open slots on this day']);

  await google.addFaults({ method: 'GET', path: EVENTS, status: 503, times: 1, body: { error: { code: 503 } } });
  await date.fill('2025-03-06');
  await expect(list.locator('option')).toHaveText(['-- Slots for 2025-03-06 --', 'No open slots on this day']);
  await expect(confirm).toBeDisabled();

  // Friday's answer is held back; Thursday asked after it answers first.
  await google.addFaults({ method: 'GET', path: EVENTS, delay_ms: 3000, times: 1 });
  await date.fill('2025-03-07');
  await expect(list.locator('option')).toHaveText(['Loading slots...']);
  await expect(confirm).toBeDisabled();
  await date.fill('2025-03-06');
  await expect(list.locator('option')).toHaveText(['-- Slots for 2025-03-06 --', '9:00am - Open']);
  await expect.poll(async () => (await google.requests()).filter((r) => r.path === EVENTS && JSON.stringify(r.query).includes('2025-03-07')).length, { timeout: 10_000 }).toBeGreaterThan(0);
  await page.waitForTimeout(500);
  await expect(list.locator('option')).toHaveText(['-- Slots for 2025-03-06 --', '9:00am - Open']);

  await list.selectOption({ label: '9:00am - Open' });
  await confirm.click();
  await expect(actions).toHaveCount(0);
  const moved = await byId(google, 'shoot');
  expect(startOf(moved!)).toBe(chicago('2025-03-06', '09:00'));
  expect(moved).toMatchObject({ summary: 'Full Shoot - Lee', description: booking(BLANK_BLOCK) });
  const reopened = await byId(google, 'open-thu');
  expect(startOf(reopened!)).toBe(chicago('2025-03-05', '09:00'));
  expect(reopened).toMatchObject({ summary: 'Open', description: '', location: '' });
  await expect(slotRow(sheet, '2025-03-06', '9:00am')).toContainText('FULL SHOOT - LEE');
});
