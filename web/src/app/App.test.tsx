import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { ErrorBoundary } from 'react-error-boundary';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./native', () => import('./testing/nativeDouble'));
vi.mock('../calendar/CalendarTab', () => import('./testing/calendarTabDouble'));
vi.mock('../generator/GeneratorTab', () => import('./testing/screenDoubles'));
vi.mock('../stats/StatsTab', () => import('./testing/screenDoubles'));
vi.mock('../upload/UploadTab', () => import('./testing/screenDoubles'));
vi.mock('../sorter/SorterTab', () => import('./testing/screenDoubles'));

import App from './App';
import { reportFrontendError } from './crashReport';
import { ErrorFallback } from './ErrorFallback';
import * as native from './testing/nativeDouble';
import { transferStore } from '../upload/transferStore';
import { formatDateKey } from './week';

let fetchMock: ReturnType<typeof vi.fn>;
let online = true;

beforeEach(() => {
  native.resetNative();
  native.commandHandlers.set('check_token_exists', () => false);
  native.commandHandlers.set('cancel_upload', () => null);
  native.commandHandlers.set('log_frontend_error', () => null);
  localStorage.clear();
  online = true;
  vi.spyOn(navigator, 'onLine', 'get').mockImplementation(() => online);
  fetchMock = vi.fn().mockResolvedValue(new Response(''));
  vi.stubGlobal('fetch', fetchMock);
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  transferStore.reset();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function start() {
  const view = render(<App />);
  await act(async () => {});
  await act(async () => {});
  return view;
}

const heading = () => screen.getByRole('heading', { level: 2 }).textContent;
const rootOf = (view: ReturnType<typeof render>) => view.container.querySelector('.app-root') as HTMLElement;

describe('start-up', () => {
  it('opens Calendar in Week view on today with empty storage, and writes the values back', async () => {
    const view = await start();
    expect(heading()).toBe('Calendar');
    expect(localStorage.getItem('last_active_tab')).toBe('calendar');
    expect(localStorage.getItem('calendar_view_preference')).toBe('Week');
    expect(formatDateKey(new Date(localStorage.getItem('saved_week_start')!))).toBe(formatDateKey(new Date()));
    expect(screen.getByTestId('calendar-status').textContent).toBe('0 events');
    expect(rootOf(view).dataset.layout).toBe('desktop');
    expect(screen.getByRole('button', { name: /Sign in/ })).toBeTruthy();
    expect(screen.getByText('v4.2.0')).toBeTruthy();
    expect(native.storeData.numberVideosInOrder).toBe(true);
  });

  it('ignores a stored darkMode text and corrupt cached events', async () => {
    native.storeData.darkMode = 'true';
    localStorage.setItem('cached_cal_events', '{not json');
    const view = await start();
    expect(rootOf(view).style.background).toBe('rgb(255, 255, 255)');
    expect(rootOf(view).style.getPropertyValue('--calendar-invert')).toBe('none');
    expect(screen.getByTestId('calendar-status').textContent).toBe('0 events');
  });

  it('applies a stored dark mode to the theme and the style variables', async () => {
    native.storeData.darkMode = true;
    const view = await start();
    expect(rootOf(view).style.background).toBe('rgb(30, 30, 30)');
    expect(rootOf(view).style.getPropertyValue('--btn-bg')).toBe('#3e3e42');
    expect(rootOf(view).style.getPropertyValue('--calendar-invert')).toBe('invert(1)');
  });

  it.each([
    { os: 'linux', stored: 'generator', remembered: 'stats', expected: 'Files' },
    { os: 'ios', stored: 'sorter', remembered: null, expected: 'Folders' },
    { os: 'ios', stored: 'upload', remembered: 'stats', expected: 'Stats' },
    { os: 'linux', stored: 'availability', remembered: 'stats', expected: 'Calendar' },
  ])('$os with default tab $stored and remembered $remembered opens $expected', async ({ os, stored, remembered, expected }) => {
    native.platform.osType = os;
    native.storeData.defaultTab = stored;
    if (remembered) localStorage.setItem('last_active_tab', remembered);
    await start();
    expect(heading()).toBe(expected);
  });

  it('keeps the start-up going with defaults when the store cannot be loaded', async () => {
    native.loadSettingsStore.mockRejectedValueOnce(new Error('no store'));
    await start();
    expect(console.error).toHaveBeenCalledWith('Error loading settings:', expect.any(Error));
    expect(heading()).toBe('Calendar');
  });

  it('shows "?.?.?" when the version cannot be read', async () => {
    native.appVersion.mockRejectedValueOnce(new Error('no app plug-in'));
    await start();
    expect(screen.getByText('v?.?.?')).toBeTruthy();
    expect(console.error).toHaveBeenCalledWith('Failed to get version');
  });

  it('answers each resume ping with a heartbeat', async () => {
    await start();
    native.deliver('native-resume-ping', null);
    expect(native.emit).toHaveBeenCalledWith('js-heartbeat');
  });
});

describe('mobile offline rule', () => {
  it('disables every tab but Calendar offline and switches back to Calendar', async () => {
    native.platform.osType = 'ios';
    const view = await start();
    expect(rootOf(view).dataset.layout).toBe('mobile');
    fireEvent.click(screen.getByRole('button', { name: 'Stats' }));
    expect(heading()).toBe('Stats');
    online = false;
    await act(async () => window.dispatchEvent(new Event('offline')));
    expect(heading()).toBe('Calendar');
    for (const label of ['Folders', 'Upload', 'Stats', 'Settings']) {
      expect((screen.getByRole('button', { name: label }) as HTMLButtonElement).disabled).toBe(true);
    }
    online = true;
    await act(async () => window.dispatchEvent(new Event('online')));
    expect((screen.getByRole('button', { name: 'Stats' }) as HTMLButtonElement).disabled).toBe(false);
    expect(heading()).toBe('Calendar');
  });

  it('never applies on desktop', async () => {
    await start();
    fireEvent.click(screen.getByRole('button', { name: 'Stats' }));
    online = false;
    await act(async () => window.dispatchEvent(new Event('offline')));
    expect(heading()).toBe('Stats');
  });
});

describe('transfer card', () => {
  const progress = (filename: string, percentage: number) =>
    act(async () => native.deliver('upload-progress', { filename, percentage, speed: '3.2 MB/s' }));

  it('shows on progress events, hides on the Upload tab, and stops the transfer', async () => {
    await start();
    expect(screen.queryByTestId('transfer-card')).toBeNull();
    await progress('/shoot/a.jpg', 40);
    expect(screen.getByTestId('transfer-card').textContent).toContain('a.jpg');
    expect(screen.getByTestId('transfer-card').textContent).not.toContain('Total Progress');
    fireEvent.click(screen.getByRole('button', { name: 'Upload' }));
    expect(screen.queryByTestId('transfer-card')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Calendar' }));
    fireEvent.click(screen.getByRole('button', { name: 'Stop Transfer' }));
    await act(async () => {});
    expect(native.invoke.mock.calls.map(([cmd]) => cmd)).toContain('cancel_upload');
    expect(screen.queryByTestId('transfer-card')).toBeNull();
    expect(transferStore.currentLogs.at(-1)).toMatchObject({ message: 'Transfer cancelled.', type: 'error' });
  });

  it('shows the batch row for a batch of several files', async () => {
    await start();
    await act(async () => {
      transferStore.batchStatus = { active: true, totalItems: 3, currentItemIndex: 1 };
      transferStore.emitChange();
    });
    await progress('b.jpg', 50);
    await progress('c.jpg', 10);
    expect(screen.getByTestId('transfer-card').textContent).toContain('Total Progress (2 of 3)10%');
  });
});

describe('crash handling', () => {
  function Thrower(): never {
    throw new Error('screen exploded');
  }

  it('reports the crash with its component stack and shows the fallback', async () => {
    render(
      <ErrorBoundary FallbackComponent={ErrorFallback} onError={reportFrontendError}>
        <Thrower />
      </ErrorBoundary>,
    );
    await act(async () => {});
    expect(screen.getByText('Something went wrong.')).toBeTruthy();
    expect(screen.getByText('screen exploded')).toBeTruthy();
    const [, args] = native.invoke.mock.calls.find(([cmd]) => cmd === 'log_frontend_error')!;
    expect(args?.message).toBe('screen exploded');
    expect(args?.stack).toContain('Thrower');
    expect(console.error).toHaveBeenCalledWith('Uncaught frontend error:', expect.any(Error));
  });

  it('"Yes, Clear" empties local storage and reloads', async () => {
    const reload = vi.fn();
    vi.stubGlobal('location', { ...window.location, reload });
    localStorage.setItem('machine_id', 'm-1');
    render(<ErrorFallback error={new Error('x')} resetErrorBoundary={() => {}} />);
    fireEvent.click(screen.getByRole('button', { name: 'Clear Cache' }));
    expect(screen.getByText('Are you sure?')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByText('Are you sure?')).toBeNull();
    // Escape answers as Cancel, and focus goes back to the button that opened it.
    const opener = screen.getByRole('button', { name: 'Clear Cache' });
    opener.focus();
    fireEvent.click(opener);
    expect(screen.getByRole('dialog', { name: 'Are you sure?' }).contains(document.activeElement)).toBe(true);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByText('Are you sure?')).toBeNull();
    expect(document.activeElement).toBe(opener);
    fireEvent.click(screen.getByRole('button', { name: 'Clear Cache' }));
    fireEvent.click(screen.getByRole('button', { name: 'Yes, Clear' }));
    expect(localStorage.length).toBe(0);
    expect(reload).toHaveBeenCalled();
  });
});
