import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../app/native', () => import('../app/testing/nativeDouble'));
vi.mock('../calendar/CalendarTab', () => import('../app/testing/calendarTabDouble'));

import App from '../app/App';
import * as native from '../app/testing/nativeDouble';

class FakeSocket {
  static all: FakeSocket[] = [];
  readyState = 0;
  sent: unknown[] = [];
  onopen: (() => void) | null = null;
  onmessage: ((e: { data: string }) => void) | null = null;
  onerror: (() => void) | null = null;
  onclose: (() => void) | null = null;
  constructor(readonly url: string) {
    FakeSocket.all.push(this);
  }
  send(text: string) {
    this.sent.push(JSON.parse(text));
  }
  close() {
    this.readyState = 3;
    this.onclose?.();
  }
}

let fetchMock: ReturnType<typeof vi.fn>;
const posts = (path: string) =>
  fetchMock.mock.calls.filter(([url]) => url === `https://notify.test${path}`).map(([, init]) => init.body as string);
const commands = (name: string) => native.invoke.mock.calls.filter(([cmd]) => cmd === name);

beforeEach(() => {
  native.resetNative();
  localStorage.clear();
  FakeSocket.all = [];
  vi.stubGlobal('WebSocket', FakeSocket);
  fetchMock = vi.fn().mockResolvedValue(new Response(''));
  vi.stubGlobal('fetch', fetchMock);
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  native.commandHandlers.set('fetch_calendar_json', () => '[{"id":"e1"}]');
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/**
 * Lets the visible fetches' 50 ms delays pass; each round commits React's updates,
 * so a token check that starts a second fetch gets its own round.
 */
async function settle() {
  for (let i = 0; i < 4; i++) await act(() => new Promise((resolve) => setTimeout(resolve, 60)));
}

describe('signed in at start', () => {
  beforeEach(() => {
    native.commandHandlers.set('check_token_exists', () => true);
    localStorage.setItem('user_email_cache', 'pat@firm.net');
    localStorage.setItem('machine_id', 'm-1');
    localStorage.setItem('APNS_TOKEN', 'abcd01');
    native.storeData.reminderMinutes = 60;
    native.storeData.remindersEnabled = 'no';
  });

  it('registers the device and its stored settings, each mistyped value at its default', async () => {
    render(<App />);
    await settle();
    expect(posts('/register-device')).toContain('{"calendarId":"pat@firm.net","machineId":"m-1","deviceToken":"abcd01"}');
    expect(posts('/update-settings')).toEqual([
      '{"calendarId":"pat@firm.net","machineId":"m-1","notificationsEnabled":true,"remindersEnabled":true,' +
        '"reminderMinutes":60,"notesRemindersEnabled":true,"notesReminderTime":"20:00","floorPlanRemindersEnabled":true,' +
        '"floorPlanReminderTime":"20:00","matterportRemindersEnabled":true,"matterportReminderTime":"20:00"}',
    ]);
  });

  it('opens the live channel with its auth frame and refreshes silently on "calendar_refresh" on the calendar tab only', async () => {
    render(<App />);
    await settle();
    expect(FakeSocket.all).toHaveLength(1);
    const socket = FakeSocket.all[0];
    expect(socket.url).toBe('wss://notify.test/live');
    await act(async () => {
      socket.readyState = 1;
      socket.onopen?.();
    });
    expect(socket.sent).toEqual([{ type: 'auth', email: 'pat@firm.net', machineId: 'm-1', os: 'linux' }]);
    const before = commands('fetch_calendar_json').length;
    await act(async () => socket.onmessage?.({ data: '{"type":"calendar_refresh","action":"new","title":"12 Oak"}' }));
    await settle();
    expect(commands('fetch_calendar_json').length).toBe(before + 1);
    expect(console.log).toHaveBeenCalledWith('🔄 Silent Live Refresh Triggered!');

    fireEvent.click(screen.getByRole('button', { name: 'Stats' }));
    await settle();
    const onStats = commands('fetch_calendar_json').length;
    await act(async () => socket.onmessage?.({ data: '{"type":"calendar_refresh","action":"new","title":"12 Oak"}' }));
    await settle();
    expect(commands('fetch_calendar_json').length).toBe(onStats);
  });

  it('signs out: tells the server, removes the token, empties the events and closes the live channel', async () => {
    native.commandHandlers.set('logout_google', () => {
      native.commandHandlers.set('check_token_exists', () => false);
      return null;
    });
    render(<App />);
    await settle();
    expect(screen.getByTestId('calendar-status').textContent).toBe('1 event');
    fireEvent.click(screen.getByRole('button', { name: /Logout/ }));
    await settle();
    expect(posts('/logout')).toEqual(['{"calendarId":"pat@firm.net","machineId":"m-1"}']);
    expect(screen.getByTestId('calendar-status').textContent).toBe('0 events');
    expect(screen.getByRole('button', { name: /Sign in/ })).toBeTruthy();
    expect(FakeSocket.all[0].readyState).toBe(3);
    expect(localStorage.getItem('cached_cal_events')).toBe('[{"id":"e1"}]');
  });

  it('stays signed in and alerts when the token file cannot be removed', async () => {
    native.commandHandlers.set('logout_google', () => {
      throw 'No token found.';
    });
    const alert = vi.fn();
    vi.stubGlobal('alert', alert);
    render(<App />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: /Logout/ }));
    await settle();
    expect(alert).toHaveBeenCalledWith('❌ Logout failed:\nNo token found.');
    expect(screen.getByRole('button', { name: /Logout/ })).toBeTruthy();
    expect(screen.getByTestId('calendar-status').textContent).toBe('1 event');
  });
});

describe('sign-in', () => {
  beforeEach(() => {
    native.commandHandlers.set('check_token_exists', () => false);
    native.commandHandlers.set('save_google_token', () => null);
  });

  it('uses the loopback flow on linux and stores the e-mail, the names and the tokens', async () => {
    let authUrl = '';
    native.commandHandlers.set('start_oauth_loopback', (args) => {
      authUrl = String(args.authUrl);
      return '/?token=r1&access=a1&email=pat%40firm.net&firstName=Pat&lastName=Lee';
    });
    render(<App />);
    await settle();
    native.commandHandlers.set('check_token_exists', () => true);
    fireEvent.click(screen.getByRole('button', { name: /Sign in/ }));
    await settle();
    const machineId = localStorage.getItem('machine_id')!;
    expect(authUrl).toBe(`https://notify.test/auth/google?user=${machineId}&flow=loopback`);
    expect(commands('save_google_token')[0][1]).toEqual({ refresh: 'r1', access: 'a1' });
    expect(localStorage.getItem('user_email_cache')).toBe('pat@firm.net');
    expect(screen.getByText('Welcome Pat Lee')).toBeTruthy();
    expect(JSON.parse(posts('/update-settings')[0])).toMatchObject({ calendarId: 'pat@firm.net', machineId });
    expect(FakeSocket.all).toHaveLength(1);
  });

  it('uses the authentication session elsewhere and changes nothing when it is cancelled', async () => {
    native.platform.osType = 'ios';
    render(<App />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Sign In' }));
    await settle();
    expect(native.startAuthSession).toHaveBeenCalledWith(expect.stringMatching(/^https:\/\/notify\.test\/auth\/google\?user=[0-9a-f-]{36}$/), 'hdlhelper');
    expect(console.error).toHaveBeenCalledWith('❌ Login cancelled or failed:', expect.any(Error));
    expect((screen.getByRole('button', { name: 'Sign In' }) as HTMLButtonElement).disabled).toBe(false);
    expect(commands('save_google_token')).toHaveLength(0);
  });
});
