import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeTheme } from '../theme/theme';
import { GeneratorTab, type GeneratorTabProps } from './GeneratorTab';
import * as native from './native';

const refresh = vi.hoisted(() => ({ renewAccessToken: vi.fn() }));
vi.mock('../session/tokenRefresh', () => refresh);
vi.mock('./native', () => ({
  invoke: vi.fn(),
  joinPath: vi.fn(async (a: string, b: string) => `${a}/${b}`),
  pickFolder: vi.fn(),
  openPath: vi.fn(),
  osType: vi.fn(() => 'linux'),
}));

const mocked = vi.mocked(native);
const BOOKED = '<b>PHOTOG ONLY</b><br>Client Profile:<br>Name: Ann Lee<br>Company: X';

function show(overrides: Partial<GeneratorTabProps> = {}) {
  const store = { get: vi.fn(), set: vi.fn(async () => {}), save: vi.fn() };
  const props: GeneratorTabProps = {
    startDate: '2024-05-01',
    setStartDate: vi.fn(),
    endDate: '2024-05-01',
    setEndDate: vi.fn(),
    selectedPath: '/out',
    setSelectedPath: vi.fn(),
    store,
    tokenExists: true,
    theme: makeTheme(true),
    ...overrides,
  };
  render(<GeneratorTab {...props} />);
  return { props, store };
}

const settle = () => act(async () => void (await new Promise((resolve) => setTimeout(resolve, 0))));

beforeEach(() => {
  vi.spyOn(window, 'alert').mockImplementation(() => {});
  mocked.osType.mockReturnValue('linux');
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
  vi.restoreAllMocks();
});

describe('GeneratorTab', () => {
  it('shows a spinner while running, then the created folders, and clears them', async () => {
    let answer!: (text: string) => void;
    mocked.invoke.mockImplementation(async (cmd: string) =>
      cmd === 'fetch_calendar_json' ? new Promise((resolve) => (answer = resolve)) : 'done',
    );
    show();
    fireEvent.click(screen.getByRole('button', { name: /Generate Folders/ }));
    await settle();
    expect(screen.getByRole('button', { name: /Generating\.\.\./ })).toHaveProperty('disabled', true);
    answer(JSON.stringify([{ date: '2024-05-01', time: '9:00am', location: '', summary: 'S', description: BOOKED, tags: ['Video'] }]));
    await settle();
    expect(screen.getByText('Success! Created 1 folders:')).toBeTruthy();
    expect(screen.getByText('5-1-24 / 1_9am___AnnLee')).toBeTruthy();
    expect(mocked.invoke).toHaveBeenCalledWith('generate_folders', {
      outputDir: '/out/5-1-24/1_9am___AnnLee__VIDEO',
      includeExtras: true,
      autoCreateAerials: true,
      autoCreateVideos: true,
    });
    fireEvent.click(screen.getByRole('button', { name: /Clear/ }));
    expect(screen.queryByText(/Success!/)).toBeNull();
  });

  it('alerts a failed run and shows no results', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    mocked.invoke.mockRejectedValue('Calendar API error: 500');
    show();
    fireEvent.click(screen.getByRole('button', { name: /Generate Folders/ }));
    await settle();
    expect(window.alert).toHaveBeenCalledWith('❌ Error:\nCalendar API error: 500');
    expect(refresh.renewAccessToken).not.toHaveBeenCalled();
    expect(screen.queryByText(/Success!/)).toBeNull();
    expect(screen.getByRole('button', { name: /Generate Folders/ })).toHaveProperty('disabled', false);
  });

  it.each([
    ['refreshed', 2, 0, null],
    ['failed', 1, 1, '🔑 Login expired. Please re-authenticate.'],
    ['unreachable', 1, 0, '❌ Error:\nGoogle API Error: 401 Unauthorized'],
  ])('renews an expired token once (%s)', async (outcome, fetches, signOuts, alerted) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    refresh.renewAccessToken.mockResolvedValue(outcome);
    let expired = true;
    mocked.invoke.mockImplementation(async (cmd: string) => {
      if (cmd !== 'fetch_calendar_json') return 'done';
      if (expired) {
        expired = false;
        throw 'Google API Error: 401 Unauthorized';
      }
      return JSON.stringify([{ date: '2024-05-01', time: '9:00am', location: '', summary: 'S', description: BOOKED, tags: [] }]);
    });
    const endExpiredSession = vi.fn(async () => {});
    show({ endExpiredSession });
    fireEvent.click(screen.getByRole('button', { name: /Generate Folders/ }));
    await settle();
    expect(mocked.invoke.mock.calls.filter(([cmd]) => cmd === 'fetch_calendar_json')).toHaveLength(fetches);
    expect(refresh.renewAccessToken).toHaveBeenCalledTimes(1);
    expect(endExpiredSession).toHaveBeenCalledTimes(signOuts);
    if (alerted) expect(window.alert).toHaveBeenCalledWith(alerted);
    else expect(screen.getByText('5-1-24 / 1_9am___AnnLee')).toBeTruthy();
  });

  it('stores a picked folder under lastFolder, and ignores a cancelled picker', async () => {
    const { props, store } = show({ selectedPath: null });
    mocked.pickFolder.mockResolvedValueOnce(null);
    fireEvent.click(screen.getByRole('button', { name: /Browse/ }));
    await settle();
    expect(store.set).not.toHaveBeenCalled();
    mocked.pickFolder.mockResolvedValueOnce('/shoots');
    fireEvent.click(screen.getByRole('button', { name: /Browse/ }));
    await settle();
    expect(props.setSelectedPath).toHaveBeenCalledWith('/shoots');
    expect(store.set).toHaveBeenCalledWith('lastFolder', '/shoots');
  });

  it('keeps a picked folder for this run when the store cannot write it', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { props, store } = show({ selectedPath: null });
    store.set.mockRejectedValueOnce(new Error('disk full'));
    mocked.pickFolder.mockResolvedValueOnce('/shoots');
    fireEvent.click(screen.getByRole('button', { name: /Browse/ }));
    await settle();
    expect(props.setSelectedPath).toHaveBeenCalledWith('/shoots');
    expect(console.error).toHaveBeenCalledWith('Failed to remember the output folder:', expect.any(Error));
    expect(window.alert).not.toHaveBeenCalled();
  });

  it('alerts a folder picker that fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { props } = show({ selectedPath: null });
    mocked.pickFolder.mockRejectedValueOnce('no portal');
    fireEvent.click(screen.getByRole('button', { name: /Browse/ }));
    await settle();
    expect(window.alert).toHaveBeenCalledWith('Failed to open folder picker: no portal');
    expect(props.setSelectedPath).not.toHaveBeenCalled();
  });

  it('alerts when the folder cannot be opened', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    mocked.openPath.mockRejectedValueOnce(new Error('no opener'));
    show();
    fireEvent.click(screen.getByRole('button', { name: /Open/ }));
    await settle();
    expect(mocked.openPath).toHaveBeenCalledWith('/out');
    expect(window.alert).toHaveBeenCalledWith('Failed to open folder.');
  });

  it('disables the run without a Google token', () => {
    show({ tokenExists: false });
    expect(screen.getByText('Please sign in to Google to generate folders.')).toBeTruthy();
    expect(screen.getByRole('button', { name: /Generate Folders/ })).toHaveProperty('disabled', true);
  });

  it('on a phone needs no folder and hides the folder controls', async () => {
    mocked.osType.mockReturnValue('ios');
    mocked.invoke.mockResolvedValue('[]');
    show({ selectedPath: null });
    await settle();
    expect(screen.queryByRole('button', { name: /Browse/ })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: /Sync to Device/ }));
    await settle();
    expect(mocked.invoke).toHaveBeenCalledWith('fetch_calendar_json', { start: '2024-05-01', end: '2024-05-01' });
    expect(window.alert).toHaveBeenCalledWith('No suitable events found with the selected dates.');
  });
});
