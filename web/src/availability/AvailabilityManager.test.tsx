import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CalendarEventSummary } from '../booking/bookingText';
import type { AvailabilityManagerProps } from '../calendar/CalendarTab';
import { makeTheme } from '../theme/theme';
import { AvailabilityManager } from './AvailabilityManager';
import * as native from './native';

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

  it('edits one instance of a series as delete-then-create on its date', async () => {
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
      ['delete_event', { eventId: 's1', deleteSeries: false }],
      ['create_availability_event', { summary: 'Open', startTime: '14:00', endTime: '15:30', date: '2025-03-04', isRecurring: false, recurrenceDays: [] }],
    ]);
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

describe('time off', () => {
  const week = [
    event('a', { date: '2025-03-03' }),
    event('b', { date: '2025-03-04', summary: 'Full Shoot' }),
    event('c', { date: '2025-03-05', summary: 'Open' }),
    event('d', { date: '2025-03-06', summary: 'Unavailable' }),
  ];

  function request(start: string, end: string) {
    fireEvent.click(screen.getByRole('button', { name: /Time Off/ }));
    const panel = dialog('Request Time Off');
    fireEvent.change(within(panel).getByLabelText('Start Date'), { target: { value: start } });
    fireEvent.change(within(panel).getByLabelText('End Date'), { target: { value: end } });
    fireEvent.click(within(panel).getByRole('button', { name: /Confirm Time Off/ }));
  }

  it('warns about shoots and then closes only the open slots', async () => {
    const props = show({ calEvents: week });
    request('2025-03-04', '2025-03-06');
    await waitFor(() =>
      expect(mocked.showMessage).toHaveBeenLastCalledWith({ message: 'Successfully marked 1 open slots as Unavailable.', title: 'Success', kind: 'info' }),
    );
    expect(mocked.showMessage).toHaveBeenCalledWith(expect.objectContaining({ title: 'Scheduled Shoots Detected' }));
    expect(commands()).toEqual([['toggle_availability', { eventId: 'c', newStatus: 'Unavailable' }]]);
    expect(props.fetchCalendar).toHaveBeenCalledWith(false);
    expect(screen.queryByRole('dialog', { name: 'Request Time Off' })).toBeNull();
  });

  it.each([
    ['a range without open slots', '2025-03-06', '2025-03-06', "No 'Open' slots found in the selected range to update."],
    ['a reversed range', '2025-03-06', '2025-03-03', 'End date must be after start date.'],
  ])('sends nothing for %s', async (_label, start, end, message) => {
    show({ calEvents: week });
    request(start, end);
    await waitFor(() => expect(mocked.showMessage).toHaveBeenCalledWith(expect.objectContaining({ message })));
    expect(mocked.invoke).not.toHaveBeenCalled();
  });

  it('stops at the first failing slot without a reload', async () => {
    mocked.invoke.mockRejectedValueOnce('quota');
    const props = show({ calEvents: [event('x', { date: '2025-03-03' }), event('y', { date: '2025-03-04' })] });
    request('2025-03-03', '2025-03-04');
    await waitFor(() => expect(mocked.showMessage).toHaveBeenCalledWith({ message: 'Error updating slots: quota', title: 'Error', kind: 'error' }));
    expect(commands()).toHaveLength(1);
    expect(props.fetchCalendar).not.toHaveBeenCalled();
  });
});
