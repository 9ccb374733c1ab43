import { describe, expect, it, vi } from 'vitest';
import type { CalendarEventSummary } from '../booking/bookingText';
import { createShootFolders, type ShootFolderRunOptions, type ShootFolderRunPorts, wantsShootFolder } from './shootFolderRun';

const BLOCK = 'Client Profile:<br>Name: Jane Doe<br>Company: X<br><b>PHOTOG ONLY</b><br>*';

function booking(id: string, date: string, time: string, extra: Partial<CalendarEventSummary> = {}): CalendarEventSummary {
  return {
    id,
    summary: 'Full Shoot',
    date,
    time,
    endTime: '',
    location: '12 Oak Ln, Austin, TX',
    tags: [],
    description: BLOCK,
    recurrence: null,
    recurringEventId: null,
    startTimestamp: 0,
    ...extra,
  };
}

const OPTIONS: ShootFolderRunOptions = {
  isMobile: false,
  outputBaseFolder: '/shoots',
  start: '2025-03-07',
  end: '2025-03-08',
  includeExtras: true,
  autoAerials: false,
  autoVideos: true,
};

function ports(answers: Array<() => Promise<string>>, failing: string[] = []) {
  const made: Array<Record<string, unknown>> = [];
  const p: ShootFolderRunPorts = {
    fetchRange: vi.fn(() => (answers.shift() ?? (() => Promise.reject(new Error('no more answers'))))()),
    join: async (a, b) => `${a}/${b}`,
    generateFolders: async (args) => {
      if (failing.some((f) => args.outputDir.includes(f))) throw new Error('disk full');
      made.push(args);
      return args.outputDir;
    },
    wait: vi.fn(async () => {}),
  };
  return { p, made };
}

describe('wantsShootFolder', () => {
  it.each<[string, Partial<CalendarEventSummary>, boolean]>([
    ['a booking', {}, true],
    ['an "Open" slot', { summary: 'Open' }, false],
    ['an "Open slot"', { summary: '  open slot' }, false],
    ['an "Opening shoot"', { summary: 'Opening shoot' }, true],
    ['no location', { location: '  ' }, false],
    ['no firm block', { description: 'Client notes' }, false],
  ])('%s: %s', (_name, change, wanted) => {
    expect(wantsShootFolder(booking('a', '2025-03-07', '9:00am', change))).toBe(wanted);
  });
});

describe('createShootFolders', () => {
  it('numbers the bookings of each day and marks video shoots', async () => {
    const events = [
      booking('a', '2025-03-07', '9:00am'),
      booking('slot', '2025-03-07', '10:00am', { summary: 'Open' }),
      booking('b', '2025-03-07', '1:30pm', { tags: ['Video'] }),
      booking('c', '2025-03-08', '9:00am', { tags: ['Aerials'] }),
    ];
    const { p, made } = ports([async () => JSON.stringify(events)]);
    expect(await createShootFolders(OPTIONS, p)).toEqual({ created: 3 });
    expect(made.map((m) => m.outputDir)).toEqual([
      '/shoots/3-7-25/1_9am_12_Oak_JaneDoe',
      '/shoots/3-7-25/2_130pm_12_Oak_JaneDoe__VIDEO',
      '/shoots/3-8-25/1_9am_12_Oak_JaneDoe__AERIAL',
    ]);
    expect(made[0]).toMatchObject({ includeExtras: true, autoCreateAerials: false, autoCreateVideos: true });
  });

  it('lets each folder fail alone', async () => {
    const events = [booking('a', '2025-03-07', '9:00am'), booking('b', '2025-03-07', '1:30pm')];
    const { p, made } = ports([async () => JSON.stringify(events)], ['1_9am']);
    expect(await createShootFolders(OPTIONS, p)).toEqual({ created: 1 });
    expect(made).toHaveLength(1);
  });

  it('reads the calendar once more after 800 ms, and reports a second failure', async () => {
    const retried = ports([() => Promise.reject(new Error('offline')), async () => JSON.stringify([booking('a', '2025-03-07', '9:00am')])]);
    expect(await createShootFolders(OPTIONS, retried.p)).toEqual({ created: 1 });
    expect(retried.p.wait).toHaveBeenCalledWith(800);

    const failed = ports([() => Promise.reject(new Error('offline')), () => Promise.reject(new Error('Session expired. Please sign in again.'))]);
    expect(await createShootFolders(OPTIONS, failed.p)).toEqual({ alert: '❌ Generation Error: Session expired. Please sign in again.' });
  });

  it.each<[string, Partial<ShootFolderRunOptions>, string]>([
    ['no output folder on desktop', { outputBaseFolder: null }, 'Please select an output folder (Step 1) first.'],
    ['no end date', { end: '' }, 'Please select a start and end date.'],
  ])('stops before reading the calendar with %s', async (_name, change, alert) => {
    const { p } = ports([]);
    expect(await createShootFolders({ ...OPTIONS, ...change }, p)).toEqual({ alert });
    expect(p.fetchRange).not.toHaveBeenCalled();
  });

  it('says so when no booking fits, and uses the sandbox base on a phone', async () => {
    const none = ports([async () => JSON.stringify([booking('slot', '2025-03-07', '9:00am', { summary: 'Open' })])]);
    expect(await createShootFolders(OPTIONS, none.p)).toEqual({ alert: 'No suitable events found in that date range.' });
    const phone = ports([async () => JSON.stringify([booking('a', '2025-03-07', '9:00am')])]);
    await createShootFolders({ ...OPTIONS, isMobile: true, outputBaseFolder: null }, phone.p);
    expect(phone.made[0]?.outputDir).toBe('MOBILE_SANDBOX/3-7-25/1_9am_12_Oak_JaneDoe');
  });
});
