// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../app/native', () => ({ deploymentValue: () => 'https://notify.test/' }));

import { SETTINGS_DEFAULTS, pickNotificationSettings } from '../settings/settingsSchema';
import { notifyServerLogout, registerDeviceBody, syncNotificationSettings, updateSettingsBody } from './notificationServer';

const settings = { ...pickNotificationSettings(SETTINGS_DEFAULTS), reminderMinutes: 45, notesReminderTime: '19:30' };
let fetchMock: ReturnType<typeof vi.fn>;

beforeEach(() => {
  localStorage.clear();
  fetchMock = vi.fn().mockResolvedValue(new Response(''));
  vi.stubGlobal('fetch', fetchMock);
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const sentText = (i = 0) => fetchMock.mock.calls[i][1].body as string;

describe('request bodies', () => {
  it('keep the protocol key order', () => {
    expect(Object.keys(registerDeviceBody('e', 'm', 't'))).toEqual(['calendarId', 'machineId', 'deviceToken']);
    expect(JSON.stringify(updateSettingsBody('pat@firm.net', 'm-1', settings))).toBe(
      '{"calendarId":"pat@firm.net","machineId":"m-1","notificationsEnabled":true,"remindersEnabled":true,' +
        '"reminderMinutes":45,"notesRemindersEnabled":true,"notesReminderTime":"19:30",' +
        '"floorPlanRemindersEnabled":true,"floorPlanReminderTime":"20:00",' +
        '"matterportRemindersEnabled":true,"matterportReminderTime":"20:00"}',
    );
  });
});

describe('settings sync', () => {
  it('warns and sends nothing without a cached e-mail or machine id', async () => {
    localStorage.setItem('machine_id', 'm-1');
    await syncNotificationSettings({ remindersEnabled: false }, settings);
    localStorage.clear();
    localStorage.setItem('user_email_cache', 'pat@firm.net');
    await syncNotificationSettings({ remindersEnabled: false }, settings);
    expect(fetchMock).not.toHaveBeenCalled();
    expect(console.warn).toHaveBeenCalledTimes(2);
    expect(console.warn).toHaveBeenCalledWith('⚠️ Missing email or machine ID in cache. Cannot sync settings.');
  });

  it('sends the whole set, the changed values taken over the current ones', async () => {
    localStorage.setItem('user_email_cache', 'pat@firm.net');
    localStorage.setItem('machine_id', 'm-1');
    await syncNotificationSettings({ remindersEnabled: false, reminderMinutes: undefined, notesReminderTime: null }, settings);
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe('https://notify.test/update-settings');
    expect(init.method).toBe('POST');
    expect(init.headers).toEqual({ 'Content-Type': 'application/json' });
    expect(JSON.parse(sentText())).toEqual({ ...updateSettingsBody('pat@firm.net', 'm-1', settings), remindersEnabled: false });
  });

  it.each([
    ['an answer that is not OK', () => Promise.resolve(new Response('', { status: 500 })), 'warn', '⚠️ Failed to sync settings to Ubuntu'],
    ['a failed request', () => Promise.reject(new TypeError('offline')), 'error', '❌ Error syncing settings:'],
  ] as const)('only writes the console after %s', async (_name, answer, level, line) => {
    localStorage.setItem('user_email_cache', 'pat@firm.net');
    localStorage.setItem('machine_id', 'm-1');
    fetchMock.mockImplementation(answer);
    await expect(syncNotificationSettings({}, settings)).resolves.toBeUndefined();
    expect(console[level]).toHaveBeenCalledWith(line, ...(level === 'error' ? [expect.any(TypeError)] : []));
  });
});

describe('server logout', () => {
  it('posts the e-mail and machine id, and never makes a machine id', async () => {
    localStorage.setItem('user_email_cache', 'pat@firm.net');
    await notifyServerLogout();
    expect(fetchMock).not.toHaveBeenCalled();
    expect(localStorage.getItem('machine_id')).toBeNull();
    localStorage.setItem('machine_id', 'm-1');
    fetchMock.mockRejectedValue(new TypeError('offline'));
    await expect(notifyServerLogout()).resolves.toBeUndefined();
    expect(sentText()).toBe('{"calendarId":"pat@firm.net","machineId":"m-1"}');
    expect(console.warn).toHaveBeenCalledWith('⚠️ Server logout notification failed (non-fatal):', expect.any(TypeError));
  });
});
