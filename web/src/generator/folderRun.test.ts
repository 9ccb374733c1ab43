import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CalendarEventSummary } from '../booking/bookingText';
import { dayLabel, failureAlert, generateShootFolders, type FolderRunOptions, type FolderRunPorts } from './folderRun';

const BOOKED = '<b>PHOTOG ONLY</b><br>Client Profile:<br>Name: John A. Smith Jr.<br>Company: Acme<br>';

function booking(overrides: Partial<CalendarEventSummary>): CalendarEventSummary {
  return {
    id: 'e', summary: 'Shoot', date: '2024-05-01', time: '9:00am', endTime: '', location: '',
    tags: [], description: BOOKED, recurrence: null, recurringEventId: null, startTimestamp: 0, ...overrides,
  };
}

const DESKTOP: FolderRunOptions = {
  startDate: '2024-05-01', endDate: '2024-05-02', selectedPath: '/out', isMobile: false,
  includeExtras: true, autoAerials: false, autoVideos: true,
};

// Records every command in order; generate_folders calls may be made to fail.
function fakePorts(events: unknown, failGenerate?: (outputDir: string) => unknown) {
  const calls: [string, Record<string, unknown>][] = [];
  const invoke = async <T,>(cmd: string, args: Record<string, unknown>) => {
    calls.push([cmd, args]);
    if (cmd === 'fetch_calendar_json') return (typeof events === 'string' ? events : JSON.stringify(events)) as T;
    const failure = failGenerate?.(String(args.outputDir));
    if (failure !== undefined) throw failure;
    return args.outputDir as T;
  };
  const ports: FolderRunPorts = {
    calendar: async <T,>(cmd: string, args: Record<string, unknown>) => {
      if (cmd !== 'fetch_calendar_json') throw new Error(`${cmd} is no calendar read`);
      return invoke<T>(cmd, args);
    },
    invoke,
    join: async (first, second) => `${first}/${second}`,
  };
  const folders = () => calls.filter(([cmd]) => cmd === 'generate_folders').map(([, args]) => args.outputDir);
  return { ports, calls, folders };
}

afterEach(() => vi.restoreAllMocks());

describe('dayLabel', () => {
  it.each([
    ['2024-05-01', '5-1-24'],
    ['2025-12-31', '12-31-25'],
    ['2030-10-09', '10-9-30'],
  ])('%s gives %s', (date, label) => expect(dayLabel(date)).toBe(label));
});

describe('generateShootFolders', () => {
  it('numbers shoots within each day and sends the settings with every folder', async () => {
    const { ports, calls, folders } = fakePorts([
      booking({ time: '9:00am' }),
      booking({ time: '1:30pm', tags: ['Aerials', 'Video'], summary: 'Doe SDR' }),
      booking({ date: '2024-05-02', time: '10:00am' }),
    ]);
    const outcome = await generateShootFolders(DESKTOP, ports);
    expect(calls[0]).toEqual(['fetch_calendar_json', { start: '2024-05-01', end: '2024-05-02' }]);
    expect(folders()).toEqual([
      '/out/5-1-24/1_9am___JohnSmith',
      '/out/5-1-24/2_130pm___JohnSmith_SDRush__AERIAL__VIDEO',
      '/out/5-2-24/1_10am___JohnSmith',
    ]);
    expect(calls[1][1]).toEqual({ outputDir: '/out/5-1-24/1_9am___JohnSmith', includeExtras: true, autoCreateAerials: false, autoCreateVideos: true });
    expect(outcome).toEqual({
      lines: ['5-1-24 / 1_9am___JohnSmith', '5-1-24 / 2_130pm___JohnSmith_SDRush', '5-2-24 / 1_10am___JohnSmith'],
    });
  });

  it('uses the sandbox base on mobile without a folder, and the folder when one is set', async () => {
    const event = booking({ location: '123 N. Main St., Springfield, TX' });
    const sandbox = fakePorts([event]);
    expect(await generateShootFolders({ ...DESKTOP, isMobile: true, selectedPath: null }, sandbox.ports)).toEqual({
      lines: ['5-1-24 / 1_9am_123_NMain_JohnSmith'],
    });
    expect(sandbox.folders()).toEqual(['MOBILE_SANDBOX/5-1-24/1_9am_123_NMain_JohnSmith']);
    const chosen = fakePorts([event]);
    await generateShootFolders({ ...DESKTOP, isMobile: true }, chosen.ports);
    expect(chosen.folders()).toEqual(['/out/5-1-24/1_9am_123_NMain_JohnSmith']);
  });

  it.each([
    ['desktop without a folder', { selectedPath: null }, 'Please select an output folder first.'],
    ['empty start date', { startDate: '' }, 'Please select both a start and end date.'],
    ['empty end date on mobile', { isMobile: true, selectedPath: null, endDate: '' }, 'Please select both a start and end date.'],
  ])('stops before any command: %s', async (_label, overrides, alert) => {
    const { ports, calls } = fakePorts([booking({})]);
    expect(await generateShootFolders({ ...DESKTOP, ...overrides }, ports)).toEqual({ alert });
    expect(calls).toEqual([]);
  });

  it('skips events without the firm marker and alerts when none is left', async () => {
    const { ports, folders } = fakePorts([
      booking({ description: '' }),
      booking({ description: '<b>photog only</b> open slot' }),
    ]);
    expect(await generateShootFolders(DESKTOP, ports)).toEqual({ alert: 'No suitable events found with the selected dates.' });
    expect(folders()).toEqual([]);
  });

  it('ends the run at the first failing folder and shows no lines', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { ports, folders } = fakePorts(
      [booking({}), booking({ time: '11:00am' }), booking({ time: '2:00pm' })],
      (dir) => (dir.includes('11am') ? 'Failed to create folder: Not a directory (os error 20)' : undefined),
    );
    expect(await generateShootFolders(DESKTOP, ports)).toEqual({ alert: '❌ Error:\nFailed to create folder: Not a directory (os error 20)' });
    expect(folders()).toHaveLength(2);
    expect(console.error).toHaveBeenCalledWith('Folder generation failed:', 'Failed to create folder: Not a directory (os error 20)');
  });

  it('reports an unreadable calendar answer as an error', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { ports } = fakePorts('[{"id":');
    const outcome = await generateShootFolders(DESKTOP, ports);
    expect(outcome).toHaveProperty('alert');
    expect((outcome as { alert: string }).alert.startsWith('❌ Error:\n')).toBe(true);
  });
});

describe('failureAlert', () => {
  it.each([
    ['No token stored', '🔑 Login expired. Please re-authenticate.'],
    ['Access TOKEN refused', '🔑 Login expired. Please re-authenticate.'],
    ['Session expired', '🔑 Login expired. Please re-authenticate.'],
    ['Session EXPIRED', '❌ Error:\nSession EXPIRED'],
    ['Network down', '❌ Error:\nNetwork down'],
  ])('%s', (message, alert) => expect(failureAlert(message)).toBe(alert));
});
