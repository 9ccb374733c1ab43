// The session against the fake notification server and token endpoint: the
// token refresh contract, the request bodies and the live channel. The native
// calendar commands are stood in for at the page's command route.
import type { Page } from '@playwright/test';
import { type OpenApp, type OpenOptions, expect, storageValue, test } from './fakes/appFixture';
import { type NativeCommandStubs, fail, ok, tokenFileText } from './fakes/nativeCommandStubs';
import { RecordingServer } from './fakes/recordingServer';
import { NEW_ACCESS_TOKEN } from './fakes/tokenEndpoint';

const REFUSED = 'Google API Error: Bad Request 401 Unauthorized';
const SIGNED_IN = { user_email_cache: 'pat@firm.example', machine_id: '6f1c2d3e-4b5a-4c6d-8e9f-0a1b2c3d4e5f' };

/** What fetch_calendar_json answers: events, a refusal until a new token is saved, or always a refusal. */
type CalendarAnswers = { events: string } | 'refused-until-saved' | 'always-refused';

const EVENTS = '[{"id":"e1","summary":"12 Oak"}]';

function signedIn(stubs: NativeCommandStubs, calendar: CalendarAnswers) {
  let hasToken = true;
  let saved = false;
  stubs
    .set('check_token_exists', () => ok(hasToken))
    .set('read_token_file', () => ok(tokenFileText('refresh-1')))
    .set('get_google_credentials', () => ok(['client-id', 'client-secret']))
    .set('save_google_token', () => {
      saved = true;
      return ok(null);
    })
    .set('logout_google', () => {
      hasToken = false;
      return ok(null);
    })
    .set('fetch_calendar_json', () => {
      if (typeof calendar === 'object') return ok(calendar.events);
      return calendar === 'refused-until-saved' && saved ? ok(EVENTS) : fail(REFUSED);
    });
}

/**
 * Opens on the Stats tab and lets the page's own start-up refreshes (the resume
 * refresh 1,500 ms after the first focus) pass, so that choosing Calendar starts
 * exactly one fetch.
 */
async function openOnStats(openApp: OpenApp, page: Page, options: OpenOptions = {}) {
  await openApp({ storage: { ...SIGNED_IN, last_active_tab: 'stats' }, ...options });
  await page.waitForTimeout(1_800);
  await page.getByRole('button', { name: 'Calendar' }).click();
}

test.describe('token refresh', () => {
  test('one token POST, one save and one retry', async ({ page, openApp, stubs, tokenEndpoint, notify }) => {
    signedIn(stubs, 'refused-until-saved');
    await openOnStats(openApp, page);
    await expect.poll(() => storageValue(page, 'cached_cal_events')).toBe(EVENTS);
    expect(tokenEndpoint.posts('/token').map((r) => r.body)).toEqual([
      'client_id=client-id&client_secret=client-secret&refresh_token=refresh-1&grant_type=refresh_token',
    ]);
    expect(tokenEndpoint.posts('/token')[0].headers['content-type']).toBe('application/x-www-form-urlencoded');
    expect(stubs.callsOf('save_google_token')).toEqual([{ access: NEW_ACCESS_TOKEN, refresh: 'refresh-1' }]);
    await page.waitForTimeout(500);
    expect(stubs.callsOf('fetch_calendar_json')).toHaveLength(2);
    expect(stubs.callsOf('logout_google')).toHaveLength(0);
    expect(notify.posts('/logout')).toHaveLength(0);
    await expect(page.getByRole('button', { name: 'Logout' })).toBeVisible();
  });

  test('a refusal signs out and tells the server', async ({ page, openApp, stubs, tokenEndpoint, notify, consoleLines }) => {
    tokenEndpoint.answerWith('refuse');
    signedIn(stubs, 'refused-until-saved');
    await openOnStats(openApp, page);
    await expect(page.getByRole('button', { name: 'Sign in', exact: true })).toBeVisible();
    expect(tokenEndpoint.posts('/token')).toHaveLength(1);
    expect(stubs.callsOf('save_google_token')).toHaveLength(0);
    expect(stubs.callsOf('logout_google')).toHaveLength(1);
    expect(notify.posts('/logout').map((r) => r.body)).toEqual([
      `{"calendarId":"${SIGNED_IN.user_email_cache}","machineId":"${SIGNED_IN.machine_id}"}`,
    ]);
    expect(consoleLines).toContain('🚨 401 REFRESH FAILED: Wiping token from disk to break infinite loop!');
  });

  test('a retry refused the same way signs out without a second refresh', async ({ page, openApp, stubs, tokenEndpoint }) => {
    signedIn(stubs, 'always-refused');
    await openOnStats(openApp, page);
    await expect(page.getByRole('button', { name: 'Sign in', exact: true })).toBeVisible();
    expect(tokenEndpoint.posts('/token')).toHaveLength(1);
    expect(stubs.callsOf('save_google_token')).toHaveLength(1);
    expect(stubs.callsOf('fetch_calendar_json')).toHaveLength(2);
    expect(stubs.callsOf('logout_google')).toHaveLength(1);
  });

  test('an unreachable token endpoint keeps the session', async ({ page, openApp, stubs, notify, consoleLines }) => {
    const gone = await new RecordingServer().start();
    const unreachable = `${gone.origin}/token`;
    await gone.stop();
    signedIn(stubs, 'refused-until-saved');
    await openOnStats(openApp, page, { tokenEndpointUrl: unreachable });
    await expect.poll(() => consoleLines.some((line) => line.startsWith('❌ Silent refresh failed:'))).toBe(true);
    await page.waitForTimeout(500);
    expect(stubs.callsOf('logout_google')).toHaveLength(0);
    expect(notify.posts('/logout')).toHaveLength(0);
    await expect(page.getByRole('button', { name: 'Logout' })).toBeVisible();
  });

  test('a server error at the token endpoint keeps the session', async ({ page, openApp, stubs, tokenEndpoint }) => {
    tokenEndpoint.answerWith('server-error');
    signedIn(stubs, 'refused-until-saved');
    await openOnStats(openApp, page);
    await expect.poll(() => tokenEndpoint.posts('/token').length).toBe(1);
    await page.waitForTimeout(500);
    expect(stubs.callsOf('logout_google')).toHaveLength(0);
    await expect(page.getByRole('button', { name: 'Logout' })).toBeVisible();
  });
});

test('the notification server receives its bodies in protocol key order', async ({ page, openApp, stubs, notify }) => {
  signedIn(stubs, { events: '[]' });
  await openApp({
    storage: { ...SIGNED_IN, APNS_TOKEN: '0a1b2c3d' },
    dataFiles: { '.settings.dat': JSON.stringify({ reminderMinutes: 45, notesReminderTime: '19:30', matterportRemindersEnabled: 'no' }) },
  });
  const id = SIGNED_IN.machine_id;
  const email = SIGNED_IN.user_email_cache;
  await expect.poll(() => notify.posts('/update-settings').length).toBe(1);
  expect(notify.posts('/register-device').map((r) => r.body)).toEqual([
    `{"calendarId":"${email}","machineId":"${id}","deviceToken":"0a1b2c3d"}`,
  ]);
  const body = (reminders: boolean) =>
    `{"calendarId":"${email}","machineId":"${id}","notificationsEnabled":true,"remindersEnabled":${reminders},` +
    '"reminderMinutes":45,"notesRemindersEnabled":true,"notesReminderTime":"19:30","floorPlanRemindersEnabled":true,' +
    '"floorPlanReminderTime":"20:00","matterportRemindersEnabled":true,"matterportReminderTime":"20:00"}';
  expect(notify.posts('/update-settings')[0].body).toBe(body(true));
  expect(notify.posts('/update-settings')[0].headers['content-type']).toBe('application/json');

  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByPlaceholder('Search settings...').fill('reminders');
  await page.getByText('Enable Upcoming Shoot Reminders').click();
  await expect.poll(() => notify.posts('/update-settings').length).toBe(2);
  expect(notify.posts('/update-settings')[1].body).toBe(body(false));

  await page.getByRole('button', { name: 'Logout' }).click();
  await expect(page.getByRole('button', { name: 'Sign in', exact: true })).toBeVisible();
  expect(notify.posts('/logout').map((r) => r.body)).toEqual([`{"calendarId":"${email}","machineId":"${id}"}`]);
  expect(await storageValue(page, 'user_email_cache')).toBe(email);
});

test('the live channel authenticates, refreshes on "calendar_refresh" and reconnects', async ({
  page,
  openApp,
  stubs,
  notify,
  consoleLines,
}) => {
  signedIn(stubs, { events: '[]' });
  await openApp({ storage: SIGNED_IN });
  const first = await notify.liveConnection(1);
  expect(await first.waitForFrames(1)).toEqual([
    { type: 'auth', email: SIGNED_IN.user_email_cache, machineId: SIGNED_IN.machine_id, os: 'linux' },
  ]);

  await page.waitForTimeout(300);
  const before = stubs.callsOf('fetch_calendar_json').length;
  first.sendJson({ type: 'calendar_refresh', action: 'new', title: '12 Oak' });
  await expect.poll(() => stubs.callsOf('fetch_calendar_json').length).toBeGreaterThan(before);
  expect(consoleLines).toContain('⚡ LIVE ENGINE: Shoot NEW -> 12 Oak');

  const closedAt = Date.now();
  first.close();
  const second = await notify.liveConnection(2, 10_000);
  expect(Date.now() - closedAt).toBeGreaterThanOrEqual(4_500);
  expect(await second.waitForFrames(1)).toEqual([expect.objectContaining({ type: 'auth', machineId: SIGNED_IN.machine_id })]);
});
