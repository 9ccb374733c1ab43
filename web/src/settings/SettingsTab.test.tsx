import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../app/native', () => import('../app/testing/nativeDouble'));

import * as native from '../app/testing/nativeDouble';
import { useSettings } from '../app/useSettings';
import { makeTheme } from '../theme/theme';
import { SettingsTab } from './SettingsTab';

function Harness({ withStore = true }: { withStore?: boolean }) {
  const { settings, setters } = useSettings();
  return <SettingsTab {...settings} {...setters} store={withStore ? native.settingsStore : null} theme={makeTheme(settings.darkMode)} />;
}

let fetchMock: ReturnType<typeof vi.fn>;
beforeEach(() => {
  native.resetNative();
  native.commandHandlers.set('get_app_version', () => '619262');
  native.commandHandlers.set('update_live_speed_limit', () => null);
  localStorage.clear();
  fetchMock = vi.fn().mockResolvedValue(new Response(''));
  vi.stubGlobal('fetch', fetchMock);
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function renderSettings(options?: { withStore?: boolean }) {
  render(<Harness {...options} />);
  await act(async () => {});
}

const sectionTitles = () => screen.getAllByRole('button', { expanded: true }).concat(screen.queryAllByRole('button', { expanded: false })).map((b) => b.textContent?.trim());
const section = (key: string) => document.querySelector(`[data-section="${key}"]`) as HTMLElement | null;
const search = (text: string) => fireEvent.change(screen.getByPlaceholderText('Search settings...'), { target: { value: text } });

describe('settings screen', () => {
  it('shows the desktop build line and opens only App Info at first', async () => {
    await renderSettings();
    expect(screen.getByTestId('build-line').textContent).toBe('Linux Build: 619262');
    expect(section('appInfo')?.querySelector('[aria-expanded="true"]')).not.toBeNull();
    for (const key of ['general', 'appearance', 'calendar', 'folders', 'upload']) {
      expect(section(key)?.querySelector('[aria-expanded="false"]')).not.toBeNull();
    }
    expect(sectionTitles()).toHaveLength(6);
  });

  it('shows iPadOS, the mobile titles and no Appearance section on an iPad', async () => {
    native.platform.osType = 'ios';
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)');
    await renderSettings();
    expect(screen.getByTestId('build-line').textContent).toBe('iPadOS Build: 619262');
    expect(section('appearance')).toBeNull();
    expect(section('calendar')?.textContent).toContain('Calendar & Notifications');
  });

  it('search shows and opens the matching sections, and clearing closes sections opened by hand', async () => {
    await renderSettings();
    fireEvent.click(within(section('folders')!).getByRole('button', { name: /Files/ }));
    search('Mbps');
    expect(['general', 'appearance', 'calendar', 'folders', 'appInfo'].map(section)).toEqual([null, null, null, null, null]);
    expect(screen.getByText('Upload Speed Limit (Mbps):')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Clear search' }));
    expect(section('folders')?.querySelector('[aria-expanded="false"]')).not.toBeNull();
    expect(section('appInfo')?.querySelector('[aria-expanded="true"]')).not.toBeNull();
  });

  it('writes a toggled setting through the setter into the store', async () => {
    await renderSettings();
    search('dark');
    const toggle = within(section('appearance')!).getByRole('switch');
    fireEvent.click(toggle);
    await act(async () => {});
    expect((toggle as HTMLInputElement).checked).toBe(true);
    expect(native.settingsStore.set).toHaveBeenCalledWith('darkMode', true);
    expect(native.settingsStore.save).toHaveBeenCalled();
  });

  it('switching reminders off hides the select and sends the full settings', async () => {
    localStorage.setItem('user_email_cache', 'pat@firm.net');
    localStorage.setItem('machine_id', 'm-1');
    await renderSettings();
    search('reminders');
    expect(screen.getByText('Remind me:')).toBeTruthy();
    fireEvent.click(screen.getByRole('switch', { name: /Enable Upcoming Shoot Reminders/ }));
    await act(async () => {});
    expect(screen.queryByText('Remind me:')).toBeNull();
    expect(native.notificationPermissionGranted).not.toHaveBeenCalled();
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(fetchMock.mock.calls[0][0]).toBe('https://notify.test/update-settings');
    expect(fetchMock.mock.calls[0][1].body).toBe(
      '{"calendarId":"pat@firm.net","machineId":"m-1","notificationsEnabled":true,"remindersEnabled":false,' +
        '"reminderMinutes":30,"notesRemindersEnabled":true,"notesReminderTime":"20:00","floorPlanRemindersEnabled":true,' +
        '"floorPlanReminderTime":"20:00","matterportRemindersEnabled":true,"matterportReminderTime":"20:00"}',
    );
  });

  it('refused permission leaves the switch off and stores and sends nothing', async () => {
    localStorage.setItem('user_email_cache', 'pat@firm.net');
    localStorage.setItem('machine_id', 'm-1');
    await renderSettings();
    search('matterport');
    const toggle = screen.getByRole('switch', { name: /Enable Daily "Matterport" Reminder/ });
    // Switching off never asks.
    fireEvent.click(toggle);
    await act(async () => {});
    expect((toggle as HTMLInputElement).checked).toBe(false);
    expect(native.settingsStore.set).toHaveBeenCalledWith('matterportRemindersEnabled', false);
    expect(native.requestNotificationPermission).not.toHaveBeenCalled();
    fireEvent.click(toggle);
    await act(async () => {});
    expect((toggle as HTMLInputElement).checked).toBe(false);
    expect(native.requestNotificationPermission).toHaveBeenCalledTimes(1);
    expect(native.showMessage).toHaveBeenCalledWith('Notification permission is required.', { title: 'Permission Denied', kind: 'error' });
    expect(native.settingsStore.set).not.toHaveBeenCalledWith('matterportRemindersEnabled', true);
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it('sends nothing for notification changes without a cached e-mail', async () => {
    await renderSettings();
    search('reminders');
    fireEvent.change(screen.getByRole('combobox', { name: 'Remind me:' }), { target: { value: '120' } });
    await act(async () => {});
    expect(native.settingsStore.set).toHaveBeenCalledWith('reminderMinutes', 120);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it.each([
    ['', 0],
    ['2.5', 2.5],
    ['-1', -1],
  ])('a speed field of "%s" stores and applies %d at once', async (text, value) => {
    await renderSettings();
    search('mbps');
    fireEvent.change(screen.getByRole('spinbutton', { name: /Upload Speed Limit/ }), { target: { value: text } });
    await act(async () => {});
    expect(native.settingsStore.set).toHaveBeenCalledWith('uploadSpeedLimit', value);
    expect(native.invoke).toHaveBeenCalledWith('update_live_speed_limit', { limitType: 'upload', speedLimitMbps: value });
  });

  it('keeps changes in memory when no store is loaded', async () => {
    await renderSettings({ withStore: false });
    search('upload');
    const select = screen.getByRole('combobox', { name: /If File Exists on Server/ }) as HTMLSelectElement;
    fireEvent.change(select, { target: { value: 'skip' } });
    expect(select.value).toBe('skip');
    expect(native.settingsStore.set).not.toHaveBeenCalled();
  });
});

describe('release notes', () => {
  it('opens at once, then lists, expands and highlights what the search finds', async () => {
    let answer!: (logs: unknown) => void;
    native.commandHandlers.set('get_changelogs', () => new Promise((resolve) => (answer = resolve)));
    await renderSettings();
    fireEvent.click(screen.getByRole('button', { name: /Change Logs/ }));
    expect(screen.getByText('No change logs available.')).toBeTruthy();
    await act(async () =>
      answer([
        { version: '4.2.0', content: 'Uploads (FTPS) resume' },
        { version: '4.1.0', content: 'Calendar 1.2 fixes' },
      ]),
    );
    const dialog = screen.getByRole('dialog', { name: 'Release Notes' });
    expect(within(dialog).getAllByRole('button', { expanded: true })).toHaveLength(1);
    fireEvent.change(within(dialog).getByPlaceholderText('Search versions or changes...'), { target: { value: '(ftps' } });
    expect(within(dialog).getAllByTestId('changelog-entry')).toHaveLength(1);
    const marked = [...dialog.querySelectorAll('span')].filter((s) => s.style.backgroundColor === 'rgb(241, 196, 15)');
    expect(marked.map((s) => s.textContent)).toEqual(['(FTPS']);
    fireEvent.change(within(dialog).getByPlaceholderText('Search versions or changes...'), { target: { value: 'zzz' } });
    expect(within(dialog).getByText('No matching change logs found.')).toBeTruthy();
    fireEvent.click(dialog);
    expect(screen.queryByRole('dialog')).not.toBeNull();
    fireEvent.click(screen.getByTestId('changelog-overlay'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
