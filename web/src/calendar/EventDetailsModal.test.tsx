import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BOOKING_HEAD, BLANK_BLOCK, booking } from '../booking/fixtures';
import { LIGHT_THEME } from '../theme/theme';
import { EventDetailsModal, type EventDetailsModalProps } from './EventDetailsModal';
import * as native from './nativeMock';
import { shoot } from './testKit';

vi.mock('./native', () => import('./nativeMock'));

beforeEach(() => {
  vi.useFakeTimers();
  native.resetNative();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const FIRM = { clientDashboard: 'https://dash.example.net', gallerySearch: 'https://office.example.net' };

function show(overrides: Partial<EventDetailsModalProps> = {}) {
  const props: EventDetailsModalProps = {
    event: shoot('a'),
    isMobile: false,
    isOfflineMode: false,
    theme: LIGHT_THEME,
    firmPages: FIRM,
    onClosed: vi.fn(),
    openNotesEditor: vi.fn(),
    setMapPrompt: vi.fn(),
    ...overrides,
  };
  render(<EventDetailsModal {...props} />);
  act(() => vi.advanceTimersByTime(16));
  return props;
}

const tick = (ms: number) => act(() => vi.advanceTimersByTime(ms));
const button = (name: string) => screen.queryByRole('button', { name });

describe('EventDetailsModal', () => {
  it('shows the booking details read from the text', () => {
    show({ event: shoot('a', { location: '1 Elm St', date: '2025-03-05', time: '9:00am', endTime: '11:00am' }) });
    expect(screen.getByText('2025-03-05 @ 9:00am - 11:00am')).toBeTruthy();
    expect(screen.getByText('2,450 Sq Ft')).toBeTruthy();
    expect(screen.getByText('Appointment Instructions')).toBeTruthy();
    expect(screen.getByText('Client Specific Instructions')).toBeTruthy();
    expect(screen.getByText('Scheduler:')).toBeTruthy();
    expect(screen.getByText('QER:')).toBeTruthy();
    expect(screen.queryByText('REQ:')).toBeNull();
    expect(screen.getByTestId('full-event-rule')).toBeTruthy();
  });

  it('without a location: "No location", no copy button, no Maps and no Gallery', () => {
    show({ event: shoot('a', { location: '' }) });
    expect(screen.getByText('No location')).toBeTruthy();
    for (const name of ['Copy Address', 'Maps', 'Gallery']) expect(button(name)).toBeNull();
  });

  it.each([
    ['a notes block, online', booking(BLANK_BLOCK), false, true],
    ['a notes block, offline', booking(BLANK_BLOCK), true, false],
    ['no notes block', BOOKING_HEAD, false, false],
  ])('"Edit Notes" with %s', (_name, description, isOfflineMode, shown) => {
    const props = show({ event: shoot('a', { description }), isOfflineMode });
    expect(button('Edit Notes') !== null).toBe(shown);
    if (shown) {
      fireEvent.click(button('Edit Notes') as HTMLElement);
      expect(props.openNotesEditor).toHaveBeenCalledWith(props.event);
    }
  });

  it('with only a description, the full-event toggle has no rule above it', () => {
    show({ event: shoot('a', { description: 'Just a note' }) });
    expect(screen.getByText('Additional')).toBeTruthy();
    expect(screen.queryByTestId('full-event-rule')).toBeNull();
    fireEvent.click(screen.getByText('▶ Show Full Google Event'));
    expect(screen.getByTestId('full-event').textContent).toBe('Just a note');
    fireEvent.click(screen.getByText('▼ Hide Full Google Event'));
    expect(screen.queryByTestId('full-event')).toBeNull();
  });

  it('phone numbers call their digits; the company opens the gallery search', () => {
    show();
    fireEvent.click(screen.getByText('(512) 555-0142'));
    fireEvent.click(screen.getByText('512-555-0199'));
    fireEvent.click(screen.getByText('Smith & Co Realty'));
    expect(native.openUrl.mock.calls.map(([url]) => url)).toEqual([
      'tel:5125550142',
      'tel:5125550199',
      expect.stringMatching(/^https:\/\/office\.example\.net\/gallery\/index\?.*GallerySearch%5Bgroup%5D=Smith\+%26\+Co\+Realty&/),
    ]);
  });

  it('links in the sanitized event text open outside the page; a failure is logged', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    native.openUrl.mockRejectedValueOnce('no opener');
    show({ event: shoot('a', { description: 'Tour https://tour.example.net/x<script>window.hit=1</script><img src=x onerror="window.hit=2">' }) });
    fireEvent.click(screen.getByText('▶ Show Full Google Event'));
    const full = screen.getByTestId('full-event');
    expect(full.querySelector('script, img')).toBeNull();
    const link = screen.getByText('https://tour.example.net/x');
    const click = new MouseEvent('click', { bubbles: true, cancelable: true });
    link.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    expect(native.openUrl).toHaveBeenCalledWith('https://tour.example.net/x');
    await act(async () => void (await vi.advanceTimersByTimeAsync(0)));
    expect(error).toHaveBeenCalledWith('Failed to open link:', 'no opener');
  });

  it.each([
    [true, 'prompt'],
    [false, 'google'],
  ])('Maps on mobile %s: %s', (isMobile, expected) => {
    const props = show({ isMobile, event: shoot('a', { location: '12 Elm St' }) });
    fireEvent.click(button('Maps') as HTMLElement);
    if (expected === 'prompt') {
      expect(props.setMapPrompt).toHaveBeenCalledWith('12 Elm St');
      expect(native.openUrl).not.toHaveBeenCalled();
    } else {
      expect(native.openUrl).toHaveBeenCalledWith('https://www.google.com/maps/search/?api=1&query=12%20Elm%20St');
    }
    fireEvent.click(button('Gallery') as HTMLElement);
    expect(native.openUrl).toHaveBeenLastCalledWith('https://dash.example.net/dashboard/guest/12-elm-st');
  });

  it('a copy shows the tick for 2,000 ms', () => {
    const writeText = vi.fn(() => Promise.resolve());
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    show({ event: shoot('a', { location: '12 Elm St' }) });
    fireEvent.click(button('Copy Address') as HTMLElement);
    expect(writeText).toHaveBeenCalledWith('12 Elm St');
    expect(screen.getAllByLabelText('Copied')).toHaveLength(1);
    tick(1999);
    expect(screen.queryAllByLabelText('Copied')).toHaveLength(1);
    tick(1);
    expect(screen.queryAllByLabelText('Copied')).toHaveLength(0);
    vi.unstubAllGlobals();
  });

  it.each([
    [80, false],
    [81, true],
  ])('on mobile a downward drag of %i px on the header closes it: %s', (distance, closes) => {
    const props = show({ isMobile: true });
    const header = screen.getByTestId('details-header');
    const panel = screen.getByRole('dialog');
    fireEvent.touchStart(header, { touches: [{ clientX: 0, clientY: 100 }] });
    fireEvent.touchMove(header, { touches: [{ clientX: 0, clientY: 100 + distance }] });
    expect(panel.style.transform).toBe(`translateY(${distance}px)`);
    expect(panel.style.transition).toBe('none');
    fireEvent.touchEnd(header);
    expect(panel.style.transform).toBe(closes ? 'translateY(100%)' : 'translateY(0px)');
    tick(279);
    expect(props.onClosed).not.toHaveBeenCalled();
    tick(1);
    expect(props.onClosed).toHaveBeenCalledTimes(closes ? 1 : 0);
  });

  it('an upward drag does not move the sheet', () => {
    show({ isMobile: true });
    const header = screen.getByTestId('details-header');
    fireEvent.touchStart(header, { touches: [{ clientX: 0, clientY: 300 }] });
    fireEvent.touchMove(header, { touches: [{ clientX: 0, clientY: 100 }] });
    expect(screen.getByRole('dialog').style.transform).toBe('translateY(0px)');
  });

  it('a tap on the backdrop closes it 300 ms later; a tap inside does not', () => {
    const props = show();
    fireEvent.click(screen.getByRole('dialog'));
    tick(300);
    expect(props.onClosed).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId('details-overlay'));
    tick(299);
    expect(props.onClosed).not.toHaveBeenCalled();
    tick(1);
    expect(props.onClosed).toHaveBeenCalledTimes(1);
  });
});
