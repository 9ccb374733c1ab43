import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BLANK_BLOCK, booking, FILLED_BLOCK, fakeCalendar } from '../booking/fixtures';
import { CalendarTab, type CalendarTabProps } from './CalendarTab';
import * as native from './nativeMock';
import { EDIT_FORM_KEY, IS_EDITING_KEY, MAP_PROMPT_KEY, SELECTED_EVENT_KEY } from './storage';
import { calendarProps, COMPLETE_NOTES, shoot, TODAY } from './testKit';

vi.mock('./native', () => import('./nativeMock'));

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  native.resetNative();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function show(overrides: Partial<CalendarTabProps> = {}) {
  const props = calendarProps(overrides);
  const view = render(<CalendarTab {...props} />);
  return { props, ...view, rerenderWith: (more: Partial<CalendarTabProps>) => view.rerender(<CalendarTab {...props} {...more} />) };
}

const dayCards = (container: HTMLElement) => [...container.querySelectorAll<HTMLElement>('.app-card')];
const tick = (ms: number) => act(() => vi.advanceTimersByTime(ms));
const settle = () => act(async () => void (await vi.advanceTimersByTimeAsync(0)));

// jsdom has no AnimationEvent, so React listens for the prefixed name; it reads
// the animation's name from the native event.
function endAnimation(element: Element, animationName: string) {
  act(() => {
    for (const type of ['animationend', 'webkitAnimationEnd']) {
      element.dispatchEvent(Object.assign(new Event(type, { bubbles: true }), { animationName }));
    }
  });
}

describe('the period views', () => {
  it.each([
    ['Day', new Date(2025, 2, 5), ['2025-03-05'], 1],
    ['Week', new Date(2025, 2, 8), ['2025-03-02', '2025-03-08'], 7],
    ['Month', new Date(2024, 1, 10), ['2024-02-01', '2024-02-29'], 29],
  ] as const)('%s view shows one card per day', (calendarView, currentWeekStart, ends, count) => {
    const { container } = show({ calendarView, currentWeekStart });
    const keys = dayCards(container).map((c) => c.dataset.dateKey);
    expect(keys).toHaveLength(count);
    expect([keys[0], keys[keys.length - 1]]).toEqual(count === 1 ? [ends[0], ends[0]] : ends);
  });

  it('puts shoots on their day, hides slots and marks today', () => {
    const events = [
      shoot('a', { summary: 'Full Shoot - Smith', time: '9:30am', tags: ['Aerials', 'SDRush'] }),
      shoot('slot', { summary: 'Open', description: '' }),
      shoot('house', { summary: 'Open House photos', date: '2025-03-06', description: '' }),
      shoot('booked', { summary: 'Open House', date: '2025-03-07' }),
      shoot('b', { date: '2025-03-03', location: '' }),
    ];
    const { container } = show({ calEvents: events });
    const byKey = new Map(dayCards(container).map((c) => [c.dataset.dateKey, c]));
    const today = byKey.get(TODAY) as HTMLElement;
    expect(today.id).toBe('today-card');
    expect(within(today).getByText('TODAY')).toBeTruthy();
    expect(within(today).getByText('Wednesday')).toBeTruthy();
    expect(within(today).getByText('Full Shoot - Smith')).toBeTruthy();
    expect(within(today).getByText('9:30am')).toBeTruthy();
    expect(within(today).getByText('SDRush')).toBeTruthy();
    expect(within(today).queryByText('Open')).toBeNull();
    expect(within(byKey.get('2025-03-06') as HTMLElement).getByText('No shoots scheduled')).toBeTruthy();
    expect(within(byKey.get('2025-03-07') as HTMLElement).getByText('Open House')).toBeTruthy();
    expect(within(byKey.get('2025-03-03') as HTMLElement).getByText('No location')).toBeTruthy();
    expect(container.querySelectorAll('#today-card')).toHaveLength(1);
    expect(screen.getAllByText('No shoots scheduled')).toHaveLength(4);
  });

  it.each([
    ['waiting for notes', booking(BLANK_BLOCK), false, 'Do Notes', 'rgb(0, 123, 255)'],
    ['partly filled', booking(FILLED_BLOCK.replace('Images shot: 30', 'Images shot: ')), false, 'Missing Notes', 'rgb(211, 84, 0)'],
    ['complete', COMPLETE_NOTES, false, null, 'rgb(224, 224, 224)'],
    ['without a notes block', 'Services:<br>Full Shoot<br>%', false, null, 'rgb(224, 224, 224)'],
    ['waiting, but offline', booking(BLANK_BLOCK), true, null, 'rgb(224, 224, 224)'],
  ])('the notes state of a shoot %s', (_name, description, isOfflineMode, button, border) => {
    const { container } = show({ calEvents: [shoot('a', { description })], isOfflineMode });
    const card = container.querySelector<HTMLElement>('.event-card') as HTMLElement;
    expect(card.style.borderLeft).toContain(border);
    for (const label of ['Do Notes', 'Missing Notes']) {
      expect(within(card).queryByText(label) !== null).toBe(label === button);
    }
  });

  it('shows the sign-in card without a token', () => {
    const login = vi.fn();
    const { container, rerenderWith } = show({ tokenExists: false, loginToGoogle: login });
    expect(dayCards(container)).toHaveLength(0);
    expect(screen.getByText('Connect Your Calendar')).toBeTruthy();
    fireEvent.click(screen.getByText('Sign in with Google'));
    expect(login).toHaveBeenCalled();
    rerenderWith({ tokenExists: false, sessionExpired: true, authenticating: true });
    expect(screen.getByText('Session Expired')).toBeTruthy();
    expect((screen.getByText('Authorizing...').closest('button') as HTMLButtonElement).disabled).toBe(true);
  });

  it('a period that never loaded shows its error and a Retry instead of free days; a failed refresh keeps the cards', () => {
    const { container, props, rerenderWith } = show({
      calEvents: [],
      calError: { kind: 'unloaded', message: 'The calendar did not answer within 4 seconds.' },
    });
    expect(dayCards(container)).toHaveLength(0);
    expect(screen.queryByText('No shoots scheduled')).toBeNull();
    expect(screen.getByTestId('calendar-load-error').textContent).toContain('The calendar did not answer within 4 seconds.');
    fireEvent.click(within(screen.getByTestId('calendar-load-error')).getByRole('button', { name: 'Retry' }));
    expect(props.fetchCalendar).toHaveBeenCalledWith(false);
    // While the retry loads, the days show under the loading veil.
    rerenderWith({ calLoading: true });
    expect(dayCards(container)).toHaveLength(7);

    rerenderWith({
      calEvents: [shoot('a', { summary: 'Full Shoot - A', date: TODAY })],
      calError: { kind: 'refresh', message: 'The calendar could not be loaded: Google API Error: 503' },
    });
    expect(dayCards(container)).toHaveLength(7);
    expect(screen.getByText('Full Shoot - A')).toBeTruthy();
    expect(screen.getByTestId('calendar-refresh-error').textContent).toContain('Google API Error: 503');
  });

  it('navigation and refresh call the shell, and are disabled while loading', () => {
    const { props, rerenderWith } = show();
    fireEvent.click(screen.getByTitle('Previous'));
    fireEvent.click(screen.getByTitle('Next'));
    fireEvent.click(screen.getByTitle('Refresh'));
    expect(props.changeWeek).toHaveBeenNthCalledWith(1, -1);
    expect(props.changeWeek).toHaveBeenNthCalledWith(2, 1);
    expect(props.fetchCalendar).toHaveBeenCalledWith(false);
    rerenderWith({ calLoading: true });
    expect(screen.getByText('Loading schedule...')).toBeTruthy();
    for (const title of ['Previous', 'Next', 'Refresh', 'Jump to date']) {
      expect((screen.getByTitle(title) as HTMLButtonElement).disabled).toBe(true);
    }
  });

  it('swipes across the day list change the period on phones', () => {
    const { props, getByTestId } = show({ isMobile: true });
    const list = getByTestId('day-list');
    fireEvent.touchStart(list, { touches: [{ clientX: 200, clientY: 100 }] });
    fireEvent.touchEnd(list, { changedTouches: [{ clientX: 120, clientY: 110 }] });
    fireEvent.touchStart(list, { touches: [{ clientX: 100, clientY: 100 }] });
    fireEvent.touchEnd(list, { changedTouches: [{ clientX: 150, clientY: 100 }] });
    expect(props.changeWeek).toHaveBeenCalledTimes(1);
    expect(props.changeWeek).toHaveBeenCalledWith(1);
  });
});

describe('the details modal and the notes editor', () => {
  it('a tap on a card selects the event, shows the modal 16 ms later and clears the selection 300 ms after closing', () => {
    const event = shoot('a');
    const { props } = show({ calEvents: [event] });
    fireEvent.click(screen.getByText('Shoot a'));
    expect(props.setSelectedEvent).toHaveBeenLastCalledWith(event);
    expect(JSON.parse(localStorage.getItem(SELECTED_EVENT_KEY) as string).id).toBe('a');
    const overlay = screen.getByTestId('details-overlay');
    expect(overlay.style.opacity).toBe('0');
    tick(16);
    expect(overlay.style.opacity).toBe('1');

    fireEvent.click(screen.getAllByTitle('Close')[0] as HTMLElement);
    expect(overlay.style.opacity).toBe('0');
    tick(299);
    expect(screen.queryByTestId('details-overlay')).not.toBeNull();
    tick(1);
    expect(screen.queryByTestId('details-overlay')).toBeNull();
    expect(props.setSelectedEvent).toHaveBeenLastCalledWith(null);
    expect(localStorage.getItem(SELECTED_EVENT_KEY)).toBeNull();
  });

  it.each(['Enter', ' '])('a focused card opens its details with the key %j; the same key on its notes button leaves the card alone', (key) => {
    const event = shoot('a');
    const { props } = show({ calEvents: [event] });
    const card = screen.getByRole('button', { name: `${event.time} ${event.summary}` });
    fireEvent.keyDown(screen.getByText('Do Notes'), { key });
    expect(props.setSelectedEvent).not.toHaveBeenCalled();
    fireEvent.keyDown(card, { key });
    expect(props.setSelectedEvent).toHaveBeenLastCalledWith(event);
    expect(screen.queryByTestId('details-overlay')).not.toBeNull();
  });

  it('a reload brings back the open editor with its unsaved fields, and the maps prompt', () => {
    const event = shoot('a');
    localStorage.setItem(SELECTED_EVENT_KEY, JSON.stringify({ ...event, tags: undefined }));
    localStorage.setItem(IS_EDITING_KEY, 'true');
    localStorage.setItem(EDIT_FORM_KEY, JSON.stringify({ imagesShot: '41', kitchen: '12x14', totalRaw: 7 }));
    localStorage.setItem(MAP_PROMPT_KEY, '9 Elm St');
    show({ calEvents: [event] });
    expect(screen.getByRole('dialog', { name: 'Edit Notes' })).toBeTruthy();
    expect((screen.getByLabelText('Images Shot:') as HTMLInputElement).value).toBe('41');
    expect((screen.getByLabelText('Kitchen:') as HTMLInputElement).value).toBe('12x14');
    expect((screen.getByLabelText('Total Raw Files:') as HTMLInputElement).value).toBe('');
    expect(screen.queryByLabelText('Living Room:')).toBeNull();
    expect(screen.queryByTestId('details-overlay')).toBeNull();
    expect(screen.getByRole('dialog', { name: 'Open with' })).toBeTruthy();
  });

  it('saves the notes into the calendar as it is now, closes the editor and shows the new text', async () => {
    const event = shoot('a', { date: '2025-03-05' });
    // The calendar holds a newer text than the page: the save keeps it.
    const calendar = fakeCalendar([{ ...event, description: `Updated by the office. ${event.description}` }]);
    native.invoke.mockImplementation(calendar.invoke as typeof native.invoke);
    const { props } = show({ calEvents: [event] });

    fireEvent.click(screen.getByText('Do Notes'));
    expect(localStorage.getItem(IS_EDITING_KEY)).toBe('true');
    fireEvent.change(screen.getByLabelText('Images Shot:'), { target: { value: '42 & <more>' } });
    expect(JSON.parse(localStorage.getItem(EDIT_FORM_KEY) as string).imagesShot).toBe('42 & <more>');
    fireEvent.click(screen.getByText('Save'));
    expect(screen.getByText('Saving...')).toBeTruthy();
    await settle();

    const written = calendar.writes()[0]?.args.newDescription as string;
    expect(written.startsWith('Updated by the office. ')).toBe(true);
    expect(written).toContain('Images shot: 42 &amp; &lt;more&gt;<br>');
    expect(props.fetchCalendar).toHaveBeenCalledWith(true);
    expect(screen.queryByRole('dialog', { name: 'Edit Notes' })).toBeNull();
    expect(localStorage.getItem(IS_EDITING_KEY)).toBe('false');
    expect(props.setSelectedEvent).toHaveBeenLastCalledWith({ ...event, description: written });
    tick(16);
    fireEvent.click(screen.getByText('▶ Show Full Google Event'));
    expect(screen.getByTestId('full-event').textContent).toContain('Images shot: 42 & <more>');
  });

  it('a failed save alerts, logs and keeps the editor open with its fields', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const event = shoot('a');
    native.invoke.mockImplementation(fakeCalendar([event], { update: 'Failed to update event description: 500' }).invoke as typeof native.invoke);
    show({ calEvents: [event] });
    fireEvent.click(screen.getByText('Do Notes'));
    fireEvent.change(screen.getByLabelText('Images Shot:'), { target: { value: '42' } });
    fireEvent.click(screen.getByText('Save'));
    await settle();
    expect(alert).toHaveBeenCalledWith('Failed to save notes. Please check console.');
    expect(error).toHaveBeenCalledWith('Failed to save notes:', 'Failed to update event description: 500');
    expect((screen.getByLabelText('Images Shot:') as HTMLInputElement).value).toBe('42');
    expect((screen.getByText('Save').closest('button') as HTMLButtonElement).disabled).toBe(false);
  });

  it('Auto Fill fills the empty fields from the booking and the defaults; Cancel shows the details again', () => {
    const event = shoot('a', { endTime: '12:10am' });
    show({ calEvents: [event] });
    fireEvent.click(screen.getByText('Do Notes'));
    fireEvent.click(screen.getByTitle('Auto Fill known fields'));
    // The fixture lists "Full Shoot: 25" and "Aerial Photos: 5".
    expect((screen.getByLabelText('Images Shot:') as HTMLInputElement).value).toBe('30');
    expect((screen.getByLabelText('Total Raw Files:') as HTMLInputElement).value).toBe('90');
    expect((screen.getByLabelText('Aerial Images:') as HTMLInputElement).value).toBe('5');
    expect((screen.getByLabelText('Reviewed on site:') as HTMLSelectElement).value).toBe('Yes');
    expect((screen.getByLabelText('Completion Time:') as HTMLInputElement).value).toBe('23:40');
    expect((screen.getByRole('textbox', { name: 'FO Notes' }) as HTMLTextAreaElement).value).toBe('No Notes');
    expect((screen.getByRole('textbox', { name: 'Processing Instructions' }) as HTMLTextAreaElement).value).toBe('Standard edit');
    fireEvent.click(screen.getByText('Cancel'));
    expect(screen.queryByRole('dialog', { name: 'Edit Notes' })).toBeNull();
    expect(screen.getByTestId('details-overlay')).toBeTruthy();
  });

  it('with editing stored and no selection, Save and Auto Fill do nothing', async () => {
    localStorage.setItem(IS_EDITING_KEY, 'true');
    show();
    const before = localStorage.getItem(EDIT_FORM_KEY);
    fireEvent.click(screen.getByTitle('Auto Fill known fields'));
    fireEvent.click(screen.getByText('Save'));
    await settle();
    expect(native.invoke).not.toHaveBeenCalled();
    expect(localStorage.getItem(EDIT_FORM_KEY)).toBe(before);
    expect(screen.getByRole('dialog', { name: 'Edit Notes' })).toBeTruthy();
  });
});

describe('search', () => {
  it('lists the backend results after the pause and selects a tapped one', async () => {
    const found = shoot('far', { summary: 'Twilight - Smith', date: '2025-06-01', time: '7:45pm', location: '9 Elm' });
    native.searchCalendarEvents.mockResolvedValue([found]);
    const { props } = show();
    fireEvent.change(screen.getByLabelText('Search calendar'), { target: { value: 'smith' } });
    expect(screen.getByText('No matching events found.')).toBeTruthy();
    tick(500);
    expect(native.searchCalendarEvents).toHaveBeenCalledWith('smith');
    await settle();
    fireEvent.click(screen.getByText('Twilight - Smith'));
    expect(screen.getByText('2025-06-01 @ 7:45pm')).toBeTruthy();
    expect(props.setSelectedEvent).toHaveBeenLastCalledWith(found);
    expect(screen.getByRole('listbox')).toBeTruthy();
  });

  it('a result can be reached and chosen from the keyboard', async () => {
    const found = shoot('far', { summary: 'Twilight - Smith' });
    native.searchCalendarEvents.mockResolvedValue([found]);
    const { props } = show();
    fireEvent.change(screen.getByLabelText('Search calendar'), { target: { value: 'smith' } });
    tick(500);
    await settle();
    const option = screen.getByRole('option');
    expect(option.tabIndex).toBe(0);
    fireEvent.keyDown(option, { key: 'Enter' });
    expect(props.setSelectedEvent).toHaveBeenLastCalledWith(found);
  });

  it('falls back to the loaded events when the backend fails', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    native.searchCalendarEvents.mockRejectedValue('Google API Search Error: boom');
    show({ calEvents: [shoot('a', { summary: 'Smith house' }), shoot('b', { summary: 'Other', description: '' })] });
    fireEvent.change(screen.getByLabelText('Search calendar'), { target: { value: 'SMITH' } });
    tick(500);
    expect(screen.getByText('Searching calendar...')).toBeTruthy();
    await settle();
    const list = screen.getByRole('listbox');
    expect(within(list).getAllByRole('option').map((o) => o.firstChild?.textContent)).toEqual(['Smith house']);
  });

  it('a press outside closes the dropdown, a press inside an overlay does not', async () => {
    show();
    fireEvent.change(screen.getByLabelText('Search calendar'), { target: { value: 'smith' } });
    const overlay = document.createElement('div');
    overlay.className = 'calendar-modal-overlay';
    document.body.append(overlay);
    fireEvent.mouseDown(overlay);
    expect(screen.queryByRole('listbox')).not.toBeNull();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('listbox')).toBeNull();
    overlay.remove();
  });
});

describe('safety tiers on the cards', () => {
  it('rates the waiting shoots, shows the dot and opens the matrix without selecting the card', async () => {
    native.calculateSafetyTier.mockResolvedValue({ tier: 'red' });
    const { props } = show({ calEvents: [shoot('a'), shoot('done', { description: COMPLETE_NOTES })] });
    await settle();
    expect(native.calculateSafetyTier).toHaveBeenCalledTimes(1);
    expect(native.calculateSafetyTier).toHaveBeenCalledWith('a Elm St');
    expect(screen.getByTestId('safety-dot').dataset.tier).toBe('red');
    expect(JSON.parse(localStorage.getItem('safety_scores_cache') as string)).toEqual({ a: 'red' });

    fireEvent.click(screen.getByTitle('What does this color mean?'));
    expect(props.setSelectedEvent).not.toHaveBeenCalled();
    expect(screen.getByText('Red (Elevated Risk)')).toBeTruthy();
    fireEvent.click(screen.getByTitle('View Disclaimer'));
    expect(screen.getByText('Disclaimer:')).toBeTruthy();
    fireEvent.click(screen.getByText('Close'));
    fireEvent.click(screen.getByTitle('What does this color mean?'));
    expect(screen.getByText('Grey (Location Unknown)')).toBeTruthy();
  });

  it('a refresh that brings the same events back does not cut a lookup short; a changed list does', async () => {
    let answer: (tier: { tier: string }) => void = () => undefined;
    native.calculateSafetyTier.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const events = [shoot('a')];
    const { rerenderWith } = show({ calEvents: events });
    rerenderWith({ calEvents: events.map((e) => ({ ...e })) });
    await settle();
    expect(native.calculateSafetyTier).toHaveBeenCalledTimes(1);
    rerenderWith({ calEvents: [...events, shoot('b')] });
    await settle();
    // The new run asks again for the shoot whose answer the old run dropped.
    expect(native.calculateSafetyTier.mock.calls).toEqual([['a Elm St'], ['a Elm St']]);
    act(() => answer({ tier: 'yellow' }));
    await settle();
    expect(screen.getAllByTestId('safety-dot').map((d) => d.dataset.tier)).toEqual(['yellow']);
  });

  it('offline: no dot and no lookup; back online a run starts', async () => {
    localStorage.setItem('safety_scores_cache', JSON.stringify({ a: 'yellow' }));
    const events = [shoot('a'), shoot('b')];
    const { rerenderWith } = show({ calEvents: events, isOfflineMode: true });
    await settle();
    expect(screen.queryByTestId('safety-dot')).toBeNull();
    expect(native.calculateSafetyTier).not.toHaveBeenCalled();
    rerenderWith({ calEvents: events, isOfflineMode: false });
    await settle();
    expect(native.calculateSafetyTier.mock.calls).toEqual([['b Elm St']]);
    expect(screen.getAllByTestId('safety-dot').map((d) => d.dataset.tier)).toEqual(['yellow', 'green']);
  });
});

describe('the side menu', () => {
  it('opens in two steps and closes on a tap outside the panel', () => {
    show();
    fireEvent.click(screen.getByTitle('Menu'));
    const overlay = screen.getByTestId('tools-menu-overlay');
    expect(overlay.style.opacity).toBe('0');
    tick(16);
    expect(overlay.style.opacity).toBe('1');
    fireEvent.click(screen.getByRole('navigation', { name: 'Tools' }));
    expect(overlay.style.opacity).toBe('1');
    fireEvent.click(overlay);
    expect(overlay.style.opacity).toBe('0');
    tick(300);
    expect(screen.queryByTestId('tools-menu-overlay')).toBeNull();
  });

  it.each([
    [false, 'https://shortcut-3d-scan-site-url.example.net'],
    [true, 'com.matterport.MatterScan://'],
  ])('a shortcut (mobile %s) opens its app with the web page as fallback', (isMobile, url) => {
    show({ isMobile });
    fireEvent.click(screen.getByTitle('Menu'));
    fireEvent.click(screen.getByText('Matterport'));
    expect(native.openAppUrl).toHaveBeenCalledWith(url, 'https://shortcut-3d-scan-site-url.example.net');
  });

  it('the e-business card opens with the full name; a view choice goes to today', () => {
    const { props } = show({ autoScroll: true });
    fireEvent.click(screen.getByTitle('Menu'));
    fireEvent.click(screen.getByText('E-Business Card'));
    expect(native.openUrl).toHaveBeenCalledWith('https://ebusiness-card-url.example.net#Ana%20Lee');
    fireEvent.click(screen.getByTitle('Menu'));
    fireEvent.click(screen.getByText('Month'));
    expect(props.setCalendarView).toHaveBeenCalledWith('Month');
    expect(props.goToday).toHaveBeenCalled();
  });

  it('offline, Manage Availability is disabled', () => {
    show({ isOfflineMode: true });
    fireEvent.click(screen.getByTitle('Menu'));
    const button = screen.getByText('Manage Availability').closest('button') as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    expect(button.title).toBe('Manage Availability is unavailable in offline mode');
  });

  it('Manage Availability mounts the manager and its onClose unmounts it', () => {
    const Manager = vi.fn((p: { onClose(): void }) => (
      <button type="button" onClick={p.onClose}>
        manager here
      </button>
    ));
    show({ AvailabilityManager: Manager });
    fireEvent.click(screen.getByTitle('Menu'));
    fireEvent.click(screen.getByText('Manage Availability'));
    fireEvent.click(screen.getByText('manager here'));
    expect(screen.queryByText('manager here')).toBeNull();
  });

  it('an event chosen in the manager is its own: no details modal opens under the sheet, and it shows again once the manager has closed', () => {
    const event = shoot('a');
    const Manager = (p: { setSelectedEvent(e: typeof event | null): void; onClose(): void }) => (
      <>
        <button type="button" onClick={() => p.setSelectedEvent(event)}>
          choose row
        </button>
        <button type="button" onClick={p.onClose}>
          close manager
        </button>
      </>
    );
    const { props } = show({ calEvents: [event], AvailabilityManager: Manager });
    fireEvent.click(screen.getByTitle('Menu'));
    fireEvent.click(screen.getByText('Manage Availability'));
    fireEvent.click(screen.getByText('choose row'));
    expect(props.setSelectedEvent).toHaveBeenLastCalledWith(event);
    expect(screen.queryByTestId('details-overlay')).toBeNull();
    fireEvent.click(screen.getByText('close manager'));
    expect(screen.queryByTestId('details-overlay')).not.toBeNull();
  });

  it('the price sheet keeps its search text and chip when reopened', () => {
    show();
    fireEvent.click(screen.getByTitle('Menu'));
    fireEvent.click(screen.getByText('Price Sheet'));
    tick(16);
    fireEvent.change(screen.getByPlaceholderText('Search services, prices, sqft...'), { target: { value: '10k' } });
    fireEvent.click(screen.getByRole('button', { name: 'Virtual/3D' }));
    fireEvent.click(screen.getByLabelText('Close price sheet'));
    tick(300);
    expect(screen.queryByRole('dialog', { name: 'Price Sheet' })).toBeNull();
    fireEvent.click(screen.getByTitle('Menu'));
    fireEvent.click(screen.getByText('Price Sheet'));
    expect((screen.getByPlaceholderText('Search services, prices, sqft...') as HTMLInputElement).value).toBe('10k');
    expect(screen.getByRole('button', { name: 'Virtual/3D' }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getAllByTestId('price-row')).toHaveLength(5);
  });
});

describe('card animations', () => {
  class FakeObserver {
    static all: FakeObserver[] = [];
    observed = new Set<Element>();
    constructor(private readonly callback: IntersectionObserverCallback) {
      FakeObserver.all.push(this);
    }
    observe(element: Element) {
      this.observed.add(element);
    }
    unobserve(element: Element) {
      this.observed.delete(element);
    }
    disconnect() {
      this.observed.clear();
    }
    see(element: Element, ratio: number) {
      const entry = { target: element, isIntersecting: ratio > 0, intersectionRatio: ratio } as IntersectionObserverEntry;
      this.callback([entry], this as unknown as IntersectionObserver);
    }
  }

  beforeEach(() => {
    FakeObserver.all = [];
    vi.stubGlobal('IntersectionObserver', FakeObserver);
  });
  afterEach(() => vi.unstubAllGlobals());

  const wrapperOf = (text: string) =>
    (screen.getByText(text).closest('.event-card') as HTMLElement).parentElement?.parentElement as HTMLElement;

  it('a refresh that adds one shoot animates it once its day is 10 % visible, 350 ms later', () => {
    const first = [shoot('a')];
    const { container, rerenderWith } = show({ calEvents: first });
    expect(FakeObserver.all).toHaveLength(0);
    rerenderWith({ calEvents: [...first, shoot('b')] });
    const wrapper = wrapperOf('Shoot b');
    expect(wrapper.style.gridTemplateRows).toBe('0fr');
    const observer = FakeObserver.all[0] as FakeObserver;
    const today = container.querySelector('#today-card') as HTMLElement;
    expect([...observer.observed]).toEqual([today]);

    act(() => observer.see(today, 0.05));
    tick(400);
    expect(wrapper.style.gridTemplateRows).toBe('0fr');
    act(() => observer.see(today, 0.1));
    expect(observer.observed.size).toBe(0);
    tick(349);
    expect(wrapper.style.gridTemplateRows).toBe('0fr');
    tick(1);
    expect(wrapper.style.animation).toContain('calEventWrapperEnter');
    const card = screen.getByText('Shoot b').closest('.event-card') as HTMLElement;
    expect(card.style.animation).toContain('calEventEnter 600ms ease-out 220ms');
    endAnimation(card, 'calEventEnter');
    expect(card.style.animation).toBe('');
    expect(wrapperOf('Shoot a').style.animation).toBe('');
  });

  it('a shoot moved to another day leaves its old day first and enters the new one after the leave has ended', () => {
    const { container, rerenderWith } = show({ calEvents: [shoot('a'), shoot('m')] });
    rerenderWith({ calEvents: [shoot('a'), shoot('m', { date: '2025-03-07' })] });
    const newDay = container.querySelector('[data-date-key="2025-03-07"]') as HTMLElement;
    const oldDay = container.querySelector('#today-card') as HTMLElement;
    const arrived = within(newDay).getByText('Shoot m').closest('.event-card')?.parentElement?.parentElement as HTMLElement;
    const observer = FakeObserver.all[0] as FakeObserver;
    act(() => {
      observer.see(oldDay, 1);
      observer.see(newDay, 1);
    });
    tick(350);
    expect(arrived.style.gridTemplateRows).toBe('0fr');
    const leavingWrapper = within(oldDay).getByText('Shoot m').closest('.event-card')?.parentElement?.parentElement
      ?.parentElement as HTMLElement;
    expect(leavingWrapper.style.animation).toContain('calEventWrapperExit');

    endAnimation(leavingWrapper, 'calEventWrapperExit');
    expect(within(oldDay).queryByText('Shoot m')).toBeNull();
    expect([...observer.observed]).toEqual([newDay]);
    act(() => observer.see(newDay, 0.5));
    tick(350);
    expect(arrived.style.animation).toContain('calEventWrapperEnter');
  });

  it('a removed shoot stays as a leaving card until its slide-out ends, then the empty box opens', () => {
    const { rerenderWith } = show({ calEvents: [shoot('a'), shoot('x', { date: '2025-03-06' })] });
    rerenderWith({ calEvents: [shoot('x', { date: '2025-03-06' })] });
    const leaving = screen.getByText('Shoot a').closest('.event-card') as HTMLElement;
    expect(leaving.dataset.leaving).toBe('true');
    fireEvent.click(leaving);
    expect(screen.queryByTestId('details-overlay')).toBeNull();
    const observer = FakeObserver.all[0] as FakeObserver;
    act(() => observer.see([...observer.observed][0] as Element, 1));
    tick(350);
    const wrapper = leaving.parentElement?.parentElement?.parentElement as HTMLElement;
    expect(wrapper.style.animation).toContain('calEventWrapperExit 300ms ease-in 280ms');
    expect(screen.getAllByText('No shoots scheduled')).toHaveLength(6);
    endAnimation(wrapper, 'calEventWrapperExit');
    expect(screen.queryByText('Shoot a')).toBeNull();
  });
});
