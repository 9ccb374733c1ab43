import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CalendarEventSummary } from '../booking/bookingText';
import type { AvailabilityManagerProps } from '../calendar/CalendarTab';
import { makeTheme } from '../theme/theme';
import { AvailabilityManager } from './AvailabilityManager';
import * as native from './native';

const refresh = vi.hoisted(() => ({ renewAccessToken: vi.fn() }));
vi.mock('../session/tokenRefresh', () => refresh);
vi.mock('./native', () => ({
  invoke: vi.fn(async () => null),
  showMessage: vi.fn(async () => {}),
  askYesNo: vi.fn(async () => true),
  osType: vi.fn(() => 'linux'),
}));
const mocked = vi.mocked(native);

const key = (d: Date) =>
  `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;

function event(id: string, overrides: Partial<CalendarEventSummary> = {}): CalendarEventSummary {
  return {
    id, summary: 'Open', date: '2025-03-05', time: '9:00am', endTime: '10:00am', location: '', tags: [],
    description: '', recurrence: null, recurringEventId: null, startTimestamp: 0, ...overrides,
  };
}

// The week of Sunday 2 March 2025, "today" being Wednesday 5 March.
function show(overrides: Partial<AvailabilityManagerProps> = {}) {
  let selected: CalendarEventSummary | null = overrides.selectedEvent ?? null;
  const props: AvailabilityManagerProps = {
    calEvents: [],
    calLoading: false,
    currentWeekStart: new Date(2025, 2, 2),
    calendarView: 'Week',
    selectedEvent: null,
    setSelectedEvent: vi.fn((e) => {
      selected = e;
      view.rerender(<AvailabilityManager {...props} selectedEvent={selected} />);
    }),
    fetchCalendar: vi.fn(),
    changeWeek: vi.fn(),
    goToday: vi.fn(),
    handleJumpToDate: vi.fn(),
    getToday: () => '2025-03-05',
    formatDateKey: key,
    theme: makeTheme(true),
    darkMode: true,
    tokenExists: true,
    sessionExpired: false,
    loginToGoogle: vi.fn(),
    autoScroll: false,
    onClose: vi.fn(),
    ...overrides,
  };
  const view = render(<AvailabilityManager {...props} selectedEvent={selected} />);
  return props;
}

const commands = () => mocked.invoke.mock.calls.map(([cmd, args]) => [cmd, args]);
const dialog = (name: string) => screen.getByRole('dialog', { name });

beforeEach(() => {
  mocked.invoke.mockImplementation(async () => null);
  mocked.askYesNo.mockResolvedValue(true);
  vi.spyOn(window, 'alert').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('the day list', () => {
  it('labels slots and work, and marks empty days and today', () => {
    show({
      calEvents: [
        event('o', { summary: 'Open House' }),
        event('u', { summary: 'Unavailable', time: '11:00am', endTime: '' }),
        event('w', { summary: 'Full Shoot - Lee', time: '1:00pm' }),
      ],
    });
    const today = document.getElementById('today-card-availability')!;
    expect(today.dataset.dateKey).toBe('2025-03-05');
    expect(within(today).getByText('TODAY')).toBeTruthy();
    expect(within(today).getByText('OPEN')).toBeTruthy();
    expect(within(today).getByText('UNAVAILABLE')).toBeTruthy();
    expect(within(today).getByText('FULL SHOOT - LEE')).toBeTruthy();
    expect(within(today).getByText('11:00am')).toBeTruthy();
    expect(screen.getAllByText('No availability set')).toHaveLength(6);
  });

  it('shows the sign-in card without a token', () => {
    const props = show({ tokenExists: false, sessionExpired: true });
    expect(screen.getByText('⚠️ Session Expired. Please sign in again.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /Sign In/ }));
    expect(props.loginToGoogle).toHaveBeenCalled();
    expect(screen.getByRole('button', { name: /Add/ })).toHaveProperty('disabled', true);
  });

  it('closes the dialog opened last on Escape: the slot actions first, then the sheet', () => {
    vi.useFakeTimers();
    const slot = event('o1');
    const props = show({ calEvents: [slot], selectedEvent: slot });
    const actions = screen.getAllByRole('dialog', { name: 'Manage Availability' })[1];
    expect(actions.contains(document.activeElement)).toBe(true);
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(props.setSelectedEvent).toHaveBeenLastCalledWith(null);
    expect(screen.getAllByRole('dialog', { name: 'Manage Availability' })).toHaveLength(1);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    act(() => vi.advanceTimersByTime(300));
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });

  it('closes 300 ms after a click on the backdrop, not on the sheet', () => {
    vi.useFakeTimers();
    const props = show();
    fireEvent.click(dialog('Manage Availability'));
    fireEvent.click(document.querySelector('.calendar-modal-overlay')!);
    act(() => vi.advanceTimersByTime(299));
    expect(props.onClose).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });
});

describe('adding and editing slots', () => {
  function fillTimes(start: string, end: string) {
    const form = dialog('Availability form');
    fireEvent.change(within(form).getByLabelText('Start Time'), { target: { value: start } });
    fireEvent.change(within(form).getByLabelText('End Time'), { target: { value: end } });
    return form;
  }

  it('creates a weekly slot on the chosen days and reloads', async () => {
    const props = show();
    fireEvent.click(screen.getByRole('button', { name: /Add/ }));
    const form = dialog('Availability form');
    fireEvent.click(within(form).getByLabelText(/Unavailable/));
    fireEvent.click(within(form).getByLabelText(/Repeat Weekly/));
    fireEvent.click(within(form).getAllByRole('button', { name: 'T' })[0]);
    fireEvent.click(within(form).getByRole('button', { name: 'F' }));
    fireEvent.click(within(form).getByRole('button', { name: 'Create Event' }));
    await waitFor(() => expect(props.fetchCalendar).toHaveBeenCalledWith(false));
    expect(commands()).toEqual([
      ['create_availability_event', { summary: 'Unavailable', startTime: '09:00', endTime: '10:00', date: '2025-03-05', isRecurring: true, recurrenceDays: [2, 5] }],
    ]);
    expect(screen.queryByRole('dialog', { name: 'Availability form' })).toBeNull();
  });

  it.each([
    ['equal times', '10:00', '10:00', 'End time must be after start time.'],
    ['end before start', '11:00', '09:00', 'End time must be after start time.'],
    ['an empty start time', '', '10:00', 'Please enter a date, a start and an end time.'],
    ['an empty end time', '09:00', '', 'Please enter a date, a start and an end time.'],
  ])('refuses %s and keeps the form', async (_label, start, end, message) => {
    show();
    fireEvent.click(screen.getByRole('button', { name: /Add/ }));
    fillTimes(start, end);
    fireEvent.click(screen.getByRole('button', { name: 'Create Event' }));
    await waitFor(() => expect(mocked.showMessage).toHaveBeenCalledWith(expect.objectContaining({ message, title: 'Invalid Time' })));
    expect(mocked.invoke).not.toHaveBeenCalled();
    expect(dialog('Availability form')).toBeTruthy();
  });

  it('asks about a start within 15 minutes of another event and stops on Cancel', async () => {
    mocked.askYesNo.mockResolvedValue(false);
    show({ calEvents: [event('w', { summary: 'Full Shoot', time: '9:00am' })] });
    fireEvent.click(screen.getByRole('button', { name: /Add/ }));
    fillTimes('09:10', '10:00');
    fireEvent.click(screen.getByRole('button', { name: 'Create Event' }));
    await waitFor(() => expect(mocked.askYesNo).toHaveBeenCalledWith(expect.objectContaining({ title: 'Potential Overlap' }), 'Yes, Create', 'Cancel'));
    expect(mocked.invoke).not.toHaveBeenCalled();
  });

  it('edits one instance of a series by creating the new slot before deleting the old one', async () => {
    const slot = event('s1', { date: '2025-03-04', time: '2:00pm', endTime: '3:30pm', recurrence: ['RRULE:FREQ=WEEKLY'] });
    const props = show({ calEvents: [slot], selectedEvent: slot });
    fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
    fireEvent.click(within(dialog('Edit Recurring Event')).getByRole('button', { name: 'Just This Instance' }));
    const form = dialog('Availability form');
    expect(within(form).getByLabelText('Start Time')).toHaveProperty('value', '14:00');
    expect(within(form).getByLabelText('End Time')).toHaveProperty('value', '15:30');
    fireEvent.click(within(form).getByRole('button', { name: 'Save Changes' }));
    await waitFor(() => expect(props.fetchCalendar).toHaveBeenCalledWith(false));
    expect(commands()).toEqual([
      ['create_availability_event', { summary: 'Open', startTime: '14:00', endTime: '15:30', date: '2025-03-04', isRecurring: false, recurrenceDays: [] }],
      ['delete_event', { eventId: 's1', deleteSeries: false }],
    ]);
    expect(props.setSelectedEvent).toHaveBeenLastCalledWith(null);
  });

  it('keeps the old slot when the create of an edit fails, and deletes it only once after a second Save', async () => {
    const slot = event('s1', { time: '2:00pm', endTime: '3:00pm' });
    mocked.invoke.mockRejectedValueOnce('Calendar API error: 500');
    const props = show({ calEvents: [slot], selectedEvent: slot });
    fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
    await waitFor(() =>
      expect(mocked.showMessage).toHaveBeenCalledWith({ message: 'Failed to save event:\nCalendar API error: 500', title: 'Error', kind: 'error' }),
    );
    expect(commands().map(([cmd]) => cmd)).toEqual(['create_availability_event']);
    expect(props.fetchCalendar).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
    await waitFor(() => expect(props.fetchCalendar).toHaveBeenCalledWith(false));
    expect(commands().map(([cmd]) => cmd)).toEqual(['create_availability_event', 'create_availability_event', 'delete_event']);
  });

  it('reports an old slot that could not be removed, then closes the form and reloads', async () => {
    const slot = event('s1', { time: '2:00pm', endTime: '3:00pm', recurrence: ['RRULE:FREQ=WEEKLY;BYDAY=WE'] });
    mocked.invoke.mockImplementation(async (cmd: string) => {
      if (cmd === 'delete_event') throw 'Failed to delete event: 410 Gone';
      return null;
    });
    const props = show({ calEvents: [slot], selectedEvent: slot });
    fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
    fireEvent.click(screen.getByRole('button', { name: 'Entire Series' }));
    fireEvent.click(screen.getByRole('button', { name: 'W' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
    await waitFor(() => expect(props.fetchCalendar).toHaveBeenCalledWith(false));
    expect(mocked.showMessage).toHaveBeenCalledWith({
      message: 'The new slot was saved, but the old one could not be removed:\nFailed to delete event: 410 Gone',
      title: 'Error',
      kind: 'error',
    });
    expect(commands()).toEqual([
      ['create_availability_event', { summary: 'Open', startTime: '14:00', endTime: '15:00', date: '2025-03-05', isRecurring: true, recurrenceDays: [3] }],
      ['delete_event', { eventId: 's1', deleteSeries: true }],
    ]);
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Availability form' })).toBeNull());
    expect(props.setSelectedEvent).toHaveBeenLastCalledWith(null);
  });

  it('editing a whole series starts weekly with no days and asks for them', async () => {
    const slot = event('s1', { recurrence: ['RRULE:FREQ=WEEKLY'] });
    show({ calEvents: [slot], selectedEvent: slot });
    fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
    fireEvent.click(screen.getByRole('button', { name: 'Entire Series' }));
    expect(screen.getByLabelText(/Repeat Weekly/)).toHaveProperty('checked', true);
    fireEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
    await waitFor(() =>
      expect(mocked.showMessage).toHaveBeenCalledWith({ message: 'Please select at least one day for recurrence.', title: 'Missing Days', kind: 'warning' }),
    );
    expect(mocked.invoke).not.toHaveBeenCalled();
  });

  it('reports a failed save and keeps the form open', async () => {
    mocked.invoke.mockRejectedValue('Calendar API error: 500');
    const props = show();
    fireEvent.click(screen.getByRole('button', { name: /Add/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Create Event' }));
    await waitFor(() =>
      expect(mocked.showMessage).toHaveBeenCalledWith({ message: 'Failed to save event:\nCalendar API error: 500', title: 'Error', kind: 'error' }),
    );
    expect(props.fetchCalendar).not.toHaveBeenCalled();
    expect(dialog('Availability form')).toBeTruthy();
  });
});

describe('slot actions', () => {
  it('toggles an open slot and alerts a failure', async () => {
    const slot = event('o1');
    const props = show({ calEvents: [slot], selectedEvent: slot });
    mocked.invoke.mockRejectedValueOnce('boom');
    fireEvent.click(screen.getByRole('button', { name: /Mark as Unavailable/ }));
    await waitFor(() => expect(window.alert).toHaveBeenCalledWith('Failed to update availability: boom'));
    fireEvent.click(screen.getByRole('button', { name: /Mark as Unavailable/ }));
    await waitFor(() => expect(props.fetchCalendar).toHaveBeenCalledWith(false));
    expect(commands()[1]).toEqual(['toggle_availability', { eventId: 'o1', newStatus: 'Unavailable' }]);
  });

  it.each([
    ['refreshed', 2, 0, null],
    ['failed', 1, 1, 'Failed to update availability: The sign-in has expired.'],
  ])('renews an expired token once for a calendar command (%s)', async (outcome, toggles, signOuts, alerted) => {
    refresh.renewAccessToken.mockResolvedValue(outcome);
    mocked.invoke.mockRejectedValueOnce('Google API Error: 401 Unauthorized');
    const slot = event('o1');
    const endExpiredSession = vi.fn(async () => {});
    const props = show({ calEvents: [slot], selectedEvent: slot, endExpiredSession });
    fireEvent.click(screen.getByRole('button', { name: /Mark as Unavailable/ }));
    if (alerted) await waitFor(() => expect(window.alert).toHaveBeenCalledWith(alerted));
    else await waitFor(() => expect(props.fetchCalendar).toHaveBeenCalledWith(false));
    expect(commands().filter(([cmd]) => cmd === 'toggle_availability')).toHaveLength(toggles);
    expect(refresh.renewAccessToken).toHaveBeenCalledTimes(1);
    expect(endExpiredSession).toHaveBeenCalledTimes(signOuts);
  });

  it('deletes a single slot after the question', async () => {
    const slot = event('u1', { summary: 'Unavailable' });
    show({ calEvents: [slot], selectedEvent: slot });
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(commands()).toEqual([['delete_event', { eventId: 'u1', deleteSeries: false }]]));
    expect(mocked.askYesNo).toHaveBeenCalledWith(expect.objectContaining({ title: 'Confirm Delete' }), 'Delete', 'Cancel');
  });

  it('moves a shoot onto a slot of the chosen day, earliest slot first', async () => {
    const shoot = event('w1', { summary: 'Full Shoot - Lee' });
    mocked.invoke.mockImplementation(async (cmd: string) =>
      cmd === 'fetch_calendar_json'
        ? JSON.stringify([event('late', { time: '3:00pm', summary: 'Unavailable' }), event('other', { summary: 'Shoot' }), event('early', { time: '8:00am' })])
        : null,
    );
    const props = show({ calEvents: [shoot], selectedEvent: shoot });
    fireEvent.click(screen.getByRole('button', { name: /Reschedule Shoot/ }));
    expect(screen.getByRole('button', { name: 'Confirm Move' })).toHaveProperty('disabled', true);
    const select = screen.getByLabelText('Slot');
    await waitFor(() => expect(within(select).getByText('-- Slots for 2025-03-05 --')).toBeTruthy());
    expect(within(select).getAllByRole('option').map((o) => o.textContent)).toEqual([
      '-- Slots for 2025-03-05 --',
      '8:00am - Open',
      '3:00pm - Unavailable',
    ]);
    expect(screen.getByLabelText('New date')).toHaveProperty('min', '2025-03-05');
    fireEvent.change(select, { target: { value: 'early' } });
    fireEvent.click(screen.getByRole('button', { name: 'Confirm Move' }));
    await waitFor(() => expect(props.fetchCalendar).toHaveBeenCalledWith(false));
    expect(commands()).toContainEqual(['swap_events', { workEventId: 'w1', targetEventId: 'early' }]);
    expect(commands()[0]).toEqual(['fetch_calendar_json', { start: '2025-03-05', end: '2025-03-05' }]);
  });
});

describe('the reschedule panel', () => {
  const shoot = event('w1', { summary: 'Full Shoot - Lee' });
  type Answer = { resolve(text: string): void; reject(error: unknown): void };

  /** Slot loads wait for the test to answer them, in the order they were asked. */
  function pendingLoads() {
    const answers: Answer[] = [];
    mocked.invoke.mockImplementation((cmd: string) =>
      cmd === 'fetch_calendar_json' ? new Promise((resolve, reject) => answers.push({ resolve, reject })) : Promise.resolve(null),
    );
    return answers;
  }

  function openPanel() {
    show({ calEvents: [shoot], selectedEvent: shoot });
    fireEvent.click(screen.getByRole('button', { name: /Reschedule Shoot/ }));
    return screen.getByLabelText('Slot');
  }
  const options = (select: HTMLElement) => within(select).getAllByRole('option').map((o) => o.textContent);
  const confirm = () => screen.getByRole('button', { name: 'Confirm Move' });

  it('clears the list of the previous date and ignores its late answer', async () => {
    const loads = pendingLoads();
    const select = openPanel();
    await waitFor(() => expect(loads).toHaveLength(1));
    await act(async () => loads[0].resolve(JSON.stringify([event('wed', { time: '8:00am' })])));
    fireEvent.change(select, { target: { value: 'wed' } });
    expect(confirm()).toHaveProperty('disabled', false);

    fireEvent.change(screen.getByLabelText('New date'), { target: { value: '2025-03-07' } });
    expect(options(select)).toEqual(['Loading slots...']);
    expect(confirm()).toHaveProperty('disabled', true);
    await waitFor(() => expect(loads).toHaveLength(2));
    fireEvent.change(screen.getByLabelText('New date'), { target: { value: '2025-03-08' } });
    await waitFor(() => expect(loads).toHaveLength(3));
    await act(async () => loads[1].resolve(JSON.stringify([event('fri', { date: '2025-03-07' })])));
    expect(options(select)).toEqual(['Loading slots...']);
    await act(async () => loads[2].resolve(JSON.stringify([event('sat', { date: '2025-03-08', time: '1:00pm' })])));
    expect(options(select)).toEqual(['-- Slots for 2025-03-08 --', '1:00pm - Open']);
  });

  it('leaves nothing to confirm after a failed load', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const loads = pendingLoads();
    const select = openPanel();
    await waitFor(() => expect(loads).toHaveLength(1));
    await act(async () => loads[0].resolve(JSON.stringify([event('wed')])));
    fireEvent.change(select, { target: { value: 'wed' } });
    fireEvent.change(screen.getByLabelText('New date'), { target: { value: '2025-03-07' } });
    await waitFor(() => expect(loads).toHaveLength(2));
    await act(async () => loads[1].reject('Google API Error: 503'));
    expect(options(select)).toEqual(['-- Slots for 2025-03-07 --', 'No open slots on this day']);
    expect(confirm()).toHaveProperty('disabled', true);
    fireEvent.click(confirm());
    expect(commands().map(([cmd]) => cmd)).not.toContain('swap_events');
    expect(console.error).toHaveBeenCalledWith('Failed to fetch slots', 'Google API Error: 503');
  });

  it('offers neither bookings titled like slots nor slots of the next day', async () => {
    const loads = pendingLoads();
    const select = openPanel();
    await waitFor(() => expect(loads).toHaveLength(1));
    await act(async () =>
      loads[0].resolve(
        JSON.stringify([
          event('house', { summary: 'Open House', description: '<b>PHOTOG ONLY</b>' }),
          event('thu', { date: '2025-03-06', time: '12:30am' }),
          event('wed', { time: '3:00pm' }),
        ]),
      ),
    );
    expect(options(select)).toEqual(['-- Slots for 2025-03-05 --', '3:00pm - Open']);
  });
});

describe('a booking titled like a slot', () => {
  it('is labelled as work and offers only the reschedule', () => {
    const house = event('house', { summary: 'Open House', description: 'Services<br><br><b>PHOTOG ONLY</b><br><br>' });
    show({ calEvents: [house], selectedEvent: house });
    expect(screen.getByText('OPEN HOUSE')).toBeTruthy();
    const actions = screen.getAllByRole('dialog', { name: 'Manage Availability' })[1];
    expect(within(actions).getByRole('button', { name: /Reschedule Shoot/ })).toBeTruthy();
    for (const name of ['Delete', 'Edit', /Mark as/]) expect(within(actions).queryByRole('button', { name })).toBeNull();
  });
});

describe('time off', () => {
  const week = [
    event('a', { date: '2025-03-03' }),
    event('b', { date: '2025-03-04', summary: 'Full Shoot' }),
    event('c', { date: '2025-03-05', summary: 'Open' }),
    event('d', { date: '2025-03-06', summary: 'Unavailable' }),
  ];

  /** The calendar answers `events` to the range fetch; other commands succeed unless `fail` says otherwise. */
  function calendarHolds(events: CalendarEventSummary[], fail: (cmd: string, args: Record<string, unknown>) => unknown = () => undefined) {
    mocked.invoke.mockImplementation(async (cmd: string, args: Record<string, unknown> = {}) => {
      const failure = fail(cmd, args);
      if (failure !== undefined) throw failure;
      return cmd === 'fetch_calendar_json' ? JSON.stringify(events) : null;
    });
  }

  function request(start: string, end: string) {
    fireEvent.click(screen.getByRole('button', { name: /Time Off/ }));
    const panel = dialog('Request Time Off');
    fireEvent.change(within(panel).getByLabelText('Start Date'), { target: { value: start } });
    fireEvent.change(within(panel).getByLabelText('End Date'), { target: { value: end } });
    fireEvent.click(within(panel).getByRole('button', { name: /Confirm Time Off/ }));
  }

  it('fetches the range, warns about shoots and then closes only the open slots', async () => {
    calendarHolds(week);
    const props = show({ calEvents: week });
    request('2025-03-04', '2025-03-06');
    await waitFor(() =>
      expect(mocked.showMessage).toHaveBeenLastCalledWith({ message: 'Successfully marked 1 open slots as Unavailable.', title: 'Success', kind: 'info' }),
    );
    expect(mocked.showMessage).toHaveBeenCalledWith(expect.objectContaining({ title: 'Scheduled Shoots Detected' }));
    expect(commands()).toEqual([
      ['fetch_calendar_json', { start: '2025-03-04', end: '2025-03-06' }],
      ['toggle_availability', { eventId: 'c', newStatus: 'Unavailable' }],
    ]);
    expect(props.fetchCalendar).toHaveBeenCalledWith(false);
    expect(screen.queryByRole('dialog', { name: 'Request Time Off' })).toBeNull();
  });

  it('closes the open slots of a range wider than the shown week, not those of the day after it', async () => {
    calendarHolds([
      event('c', { date: '2025-03-05' }),
      event('later', { date: '2025-03-20' }),
      event('next-day', { date: '2025-03-21', time: '12:30am' }),
    ]);
    show({ calEvents: week });
    request('2025-03-05', '2025-03-20');
    await waitFor(() => expect(mocked.showMessage).toHaveBeenLastCalledWith(expect.objectContaining({ title: 'Success' })));
    expect(commands().filter(([cmd]) => cmd === 'toggle_availability').map(([, args]) => args)).toEqual([
      { eventId: 'c', newStatus: 'Unavailable' },
      { eventId: 'later', newStatus: 'Unavailable' },
    ]);
  });

  it('never closes a booking titled like a slot', async () => {
    calendarHolds([event('house', { summary: 'Open House', description: 'Services<br><br><b>PHOTOG ONLY</b><br><br>' })]);
    mocked.askYesNo.mockResolvedValue(true);
    show();
    request('2025-03-05', '2025-03-05');
    await waitFor(() => expect(mocked.showMessage).toHaveBeenLastCalledWith(expect.objectContaining({ title: 'Info' })));
    expect(mocked.showMessage).toHaveBeenCalledWith(expect.objectContaining({ title: 'Scheduled Shoots Detected' }));
    expect(commands().map(([cmd]) => cmd)).toEqual(['fetch_calendar_json']);
  });

  it.each([
    ['a range without open slots', '2025-03-06', '2025-03-06', "No 'Open' slots found in the selected range to update.", 1],
    ['a reversed range', '2025-03-06', '2025-03-03', 'End date must be after start date.', 0],
    ['an empty start date', '', '2025-03-03', 'Please choose a start and an end date.', 0],
  ])('changes nothing for %s', async (_label, start, end, message, fetches) => {
    calendarHolds(week.filter((e) => e.date === '2025-03-06'));
    show({ calEvents: week });
    request(start, end);
    await waitFor(() => expect(mocked.showMessage).toHaveBeenCalledWith(expect.objectContaining({ message })));
    expect(commands().map(([cmd]) => cmd)).toEqual(Array(fetches).fill('fetch_calendar_json'));
  });

  it('changes nothing when the range cannot be fetched', async () => {
    calendarHolds(week, (cmd) => (cmd === 'fetch_calendar_json' ? 'Google API Error: 503' : undefined));
    const props = show({ calEvents: week });
    request('2025-03-03', '2025-03-05');
    await waitFor(() =>
      expect(mocked.showMessage).toHaveBeenCalledWith({ message: 'Error updating slots: Google API Error: 503', title: 'Error', kind: 'error' }),
    );
    expect(commands()).toHaveLength(1);
    expect(props.fetchCalendar).not.toHaveBeenCalled();
  });

  it('stops at the first failing slot, keeps the dialog open and still reloads', async () => {
    calendarHolds([event('x', { date: '2025-03-03' }), event('y', { date: '2025-03-04' }), event('z', { date: '2025-03-04', time: '1:00pm' })], (cmd, args) =>
      cmd === 'toggle_availability' && args.eventId === 'y' ? 'quota' : undefined,
    );
    const props = show();
    request('2025-03-03', '2025-03-04');
    await waitFor(() => expect(mocked.showMessage).toHaveBeenCalledWith({ message: 'Error updating slots: quota', title: 'Error', kind: 'error' }));
    expect(commands().map(([, args]) => (args as { eventId?: string } | undefined)?.eventId).filter(Boolean)).toEqual(['x', 'y']);
    expect(props.fetchCalendar).toHaveBeenCalledWith(false);
    expect(dialog('Request Time Off')).toBeTruthy();
  });
});
