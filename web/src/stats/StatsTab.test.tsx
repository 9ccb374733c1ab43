import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeTheme } from '../theme/theme';
import { StatsTab, type StatsTabProps } from './StatsTab';
import type { ActiveDotProps } from 'recharts';
import { statsPalette } from './palette';
import { serviceBadge } from './RevenueBreakdown';
import { pinningDot } from './StatsCharts';
import { StatsTooltip } from './StatsTooltip';

const invoke = vi.hoisted(() => vi.fn());
vi.mock('../app/native', () => ({ invoke }));
const renewAccessToken = vi.hoisted(() => vi.fn());
vi.mock('../session/tokenRefresh', () => ({ renewAccessToken }));

const theme = makeTheme(true);
const NOTES = '<br>PHOTOG ONLY';
const event = (over: Record<string, unknown> = {}) => ({
  summary: 'Smith GG',
  date: '2024-06-07',
  time: '1:00pm',
  location: '1 Main St',
  tags: [],
  description: `Type: MLS-House<br>Sq Ft: 2,400<br>Services: Full Shoot: 36 tc40 %%<br>Billing: card${NOTES}`,
  ...over,
});

function renderTab(props: Partial<StatsTabProps> = {}) {
  const all: StatsTabProps = { theme, isMobile: false, tokenExists: true, onSessionExpired: vi.fn(), ...props };
  return { props: all, ...render(<StatsTab {...all} />) };
}

const text = (testId: string) => screen.getByTestId(testId).textContent;

beforeEach(() => {
  window.localStorage.clear();
  invoke.mockReset();
  renewAccessToken.mockReset();
  vi.spyOn(window, 'alert').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('StatsTab', () => {
  it('stores its defaults on first open and reads stored values back later', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2024, 5, 12, 10));
    renderTab();
    expect(localStorage.getItem('dev_stats_start')).toBe('2024-06-01');
    expect(localStorage.getItem('dev_stats_end')).toBe('2024-06-12');
    expect(localStorage.getItem('dev_stats_pay_rate')).toBe('33');
    expect(JSON.parse(localStorage.getItem('dev_stats_week')!)).toEqual({ '0': 0, '1': 0, '2': 0, '3': 0, '4': 0, '5': 0, '6': 0 });
    cleanup();
    vi.setSystemTime(new Date(2024, 6, 3, 10));
    localStorage.setItem('dev_stats_data', '{broken');
    localStorage.setItem('dev_stats_pay_rate', '');
    renderTab();
    expect(screen.getByDisplayValue('2024-06-01')).toBeTruthy();
    expect(screen.getByDisplayValue('33')).toBeTruthy();
    expect(text('summary-totalShoots')).toBe('0');
    expect(text('summary-lowestSqFt')).toBe('--');
  });

  it('syncs the range, retries a failed fetch once and keeps the figures', async () => {
    vi.useFakeTimers();
    invoke.mockRejectedValueOnce(new Error('network')).mockResolvedValueOnce(JSON.stringify([event(), event({ date: '2024-06-09', time: '12:15pm' })]));
    renderTab();
    fireEvent.click(screen.getByText('Custom Sync'));
    expect(screen.getByText('Syncing...')).toBeTruthy();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(799);
    });
    expect(invoke).toHaveBeenCalledTimes(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(renewAccessToken).not.toHaveBeenCalled();
    expect(invoke).toHaveBeenCalledTimes(2);
    expect(invoke.mock.calls[1]).toEqual(invoke.mock.calls[0]);
    expect(text('summary-totalShoots')).toBe('2');
    expect(text('summary-highestSqFt')).toBe('2,400');
    expect(JSON.parse(localStorage.getItem('dev_stats_services')!)).toHaveProperty('Trip Charge');
    expect(screen.getByText('Custom Sync')).toBeTruthy();
    // Friday first; one on Friday, one on Sunday.
    const weekly = screen.getByText(/Weekly Breakdown/).parentElement!;
    expect(within(weekly).getAllByRole('columnheader').map((h) => h.textContent)).toEqual(['F', 'S', 'S', 'M', 'T', 'W', 'TH']);
    expect(within(weekly).getAllByRole('cell').map((c) => c.textContent)).toEqual(['1', '0', '1', '0', '0', '0', '0']);
    const hourly = screen.getByText('Hourly Breakdown of Total Shoots').parentElement!;
    expect(within(hourly).getAllByRole('columnheader').map((h) => h.textContent)).toEqual(['12 PM', '1 PM']);
    expect(screen.getByText('Income @ 33% cut')).toBeTruthy();
    expect(screen.getByText('excluded')).toBeTruthy();
    expect(screen.getByText('90%')).toBeTruthy();
  });

  it.each([
    ['two failed fetches', () => invoke.mockRejectedValue(new Error('down'))],
    ['an answer that is not JSON', () => invoke.mockResolvedValue('<html>')],
  ])('alerts and keeps the old figures after %s', async (_, arrange) => {
    vi.useFakeTimers();
    localStorage.setItem('dev_stats_data', JSON.stringify({ totalShoots: 7 }));
    arrange();
    renderTab();
    fireEvent.click(screen.getByText('Custom Sync'));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1000);
    });
    expect(window.alert).toHaveBeenCalledWith('Error syncing data. Ensure your Google account is connected.');
    expect(text('summary-totalShoots')).toBe('7');
    expect((screen.getByText('Custom Sync') as HTMLButtonElement).disabled).toBe(false);
  });

  // [renewal outcome, what follows, fetches sent, signed out, synced]
  it.each<[string, string, number, boolean, boolean]>([
    ['refreshed', 'retried in place of the delayed retry', 2, false, true],
    ['failed', 'signs out and alerts', 1, true, false],
    ['unreachable', 'keeps the session and alerts', 1, false, false],
  ])('an expired token with the renewal %s %s', async (outcome, _, fetches, signedOut, synced) => {
    vi.useFakeTimers();
    invoke.mockRejectedValueOnce('Google API Error: 401 Unauthorized').mockResolvedValue(JSON.stringify([event()]));
    renewAccessToken.mockResolvedValue(outcome);
    const { props } = renderTab();
    fireEvent.click(screen.getByText('Custom Sync'));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(2000);
    });
    expect(renewAccessToken).toHaveBeenCalledTimes(1);
    expect(invoke.mock.calls.filter(([name]) => name === 'fetch_calendar_json')).toHaveLength(fetches);
    expect(props.onSessionExpired).toHaveBeenCalledTimes(signedOut ? 1 : 0);
    expect(text('summary-totalShoots')).toBe(synced ? '1' : '0');
    expect(window.alert).toHaveBeenCalledTimes(synced ? 0 : 1);
  });

  it('derives the growth badge from 13 stored trend points on open', () => {
    vi.stubGlobal('ResizeObserver', class { observe() {} unobserve() {} disconnect() {} });
    const point = (month: string, shoots: number) => ({
      month, shoots, marketRate: 6, Standard: shoots, Premium: 0, Luxury: 0, AttachmentRate: 0, AddonRate: 0,
      revenue: 100, incomeBase: 100, flatIncome: 0, travelComp: 0,
    });
    const trends = Array.from({ length: 13 }, (_, i) => point(`${2023 + Math.floor(i / 12)}-${String((i % 12) + 1).padStart(2, '0')}`, 10));
    trends[12].shoots = 15;
    localStorage.setItem('dev_stats_trends', JSON.stringify(trends));
    renderTab();
    expect(screen.getByText('YoY Growth: ▲ 50.0%')).toBeTruthy();
    vi.unstubAllGlobals();
  });

  it.each<[string, string, string]>([
    ['a trend point whose month is a number', 'dev_stats_trends', '[{"month":202406,"shoots":1}]'],
    ['a trend point without its money fields', 'dev_stats_trends', '[{"month":"2024-06","shoots":1}]'],
    ['a summary field that is text', 'dev_stats_data', '{"totalShoots":"many","blueSky":2}'],
    ['weekday counts that are a list', 'dev_stats_week', '[1,2,3]'],
    ['hour counts outside the day', 'dev_stats_hourly', '{"25":1,"x":2,"9":"3"}'],
    ['service totals without their fields', 'dev_stats_services', '{"MLS 2D":{"count":1},"Trip Charge":null}'],
    ['revenue totals that are text', 'dev_stats_revenue', '{"totalRevenue":"$5","totalFlatIncome":10}'],
  ])('opens with %s stored, showing no NaN', (_, key, value) => {
    vi.stubGlobal('ResizeObserver', class { observe() {} unobserve() {} disconnect() {} });
    localStorage.setItem('dev_stats_hire_date', '2024-01-15');
    localStorage.setItem(key, value);
    const { container } = renderTab();
    expect(container.textContent).not.toMatch(/NaN|undefined/);
    expect(screen.queryByText('Volume vs. Market Trends')).toBeNull();
    expect(screen.queryByText('Hourly Breakdown of Total Shoots')).toBeNull();
    expect(screen.queryByText('Service Income Breakdown')).toBeNull();
    vi.unstubAllGlobals();
  });

  it('does nothing on Custom Sync with an empty range field', () => {
    renderTab();
    fireEvent.change(screen.getAllByDisplayValue(/^\d{4}-\d{2}-\d{2}$/)[0], { target: { value: '' } });
    fireEvent.click(screen.getByText('Custom Sync'));
    expect(invoke).not.toHaveBeenCalled();
  });

  it('fetches the current pay week and writes it into the fields', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2024, 5, 5, 10));
    invoke.mockResolvedValue('[]');
    renderTab();
    await act(async () => {
      fireEvent.click(screen.getByText('Current Pay'));
    });
    expect(invoke).toHaveBeenCalledWith('fetch_calendar_json', { start: '2024-05-31', end: '2024-06-06' });
    expect(localStorage.getItem('dev_stats_start')).toBe('2024-05-31');
    expect(localStorage.getItem('dev_stats_end')).toBe('2024-06-06');
  });

  it('disables the sync buttons without a token but keeps Reset', () => {
    renderTab({ tokenExists: false });
    for (const label of ['Custom Sync', 'Previous Pay', 'Current Pay', 'Daily Pay']) {
      expect((screen.getByText(label) as HTMLButtonElement).disabled).toBe(true);
    }
    expect((screen.getByText('Reset') as HTMLButtonElement).disabled).toBe(false);
  });

  it('resets the figures but keeps range, pay rate and hire date', () => {
    localStorage.setItem('dev_stats_data', JSON.stringify({ totalShoots: 7 }));
    localStorage.setItem('dev_stats_hourly', JSON.stringify({ '9': 2 }));
    localStorage.setItem('dev_stats_start', '2024-01-01');
    localStorage.setItem('dev_stats_pay_rate', '40');
    localStorage.setItem('dev_stats_hire_date', '2023-01-01');
    renderTab();
    expect(screen.getByText('Hourly Breakdown of Total Shoots')).toBeTruthy();
    fireEvent.click(screen.getByText('Reset'));
    expect(text('summary-totalShoots')).toBe('0');
    expect(screen.queryByText('Hourly Breakdown of Total Shoots')).toBeNull();
    expect(screen.getByText('Sync your calendar to generate revenue estimates.')).toBeTruthy();
    expect(localStorage.getItem('dev_stats_hourly')).toBe('{}');
    expect([localStorage.getItem('dev_stats_start'), localStorage.getItem('dev_stats_pay_rate'), localStorage.getItem('dev_stats_hire_date')]).toEqual([
      '2024-01-01',
      '40',
      '2023-01-01',
    ]);
  });

  it('switches to the hire-date schedule and back when the hire date is cleared', () => {
    localStorage.setItem('dev_stats_hire_date', '2024-01-15');
    renderTab();
    expect(screen.getByText('Income (Hire Date Schedule)')).toBeTruthy();
    expect(screen.getByText('Rate schedule active — Pay Rate % ignored')).toBeTruthy();
    fireEvent.click(screen.getByTitle('Clear hire date'));
    expect(screen.getByText('Income @ 33% cut')).toBeTruthy();
    expect(localStorage.getItem('dev_stats_hire_date')).toBe('');
    fireEvent.change(screen.getByDisplayValue('33'), { target: { value: '' } });
    expect(screen.getByText('Income @ 0% cut')).toBeTruthy();
    expect(localStorage.getItem('dev_stats_pay_rate')).toBe('');
  });

  it('updates the telemetry placeholders every two seconds and stops on close', () => {
    vi.useFakeTimers();
    const { unmount } = renderTab();
    expect(screen.getByText('0 MB')).toBeTruthy();
    act(() => {
      vi.advanceTimersByTime(2000);
    });
    expect(screen.getByText(/^1[0-4]\d\.\d MB$|^150\.0 MB$/)).toBeTruthy();
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('shows why the restart did not happen', async () => {
    invoke.mockRejectedValue('Command plugin:process|restart not allowed by ACL');
    renderTab();
    await act(async () => {
      fireEvent.click(screen.getByText('Force Restart App'));
    });
    expect(invoke).toHaveBeenCalledWith('plugin:process|restart');
    expect(window.alert).toHaveBeenCalledWith('Restart is not available: Command plugin:process|restart not allowed by ACL');
  });

  it('marks the made-up figures as illustrative', () => {
    renderTab();
    expect(screen.getAllByText('Illustrative values, not measured.')).toHaveLength(2);
  });
});

describe('StatsTab charts', () => {
  beforeEach(() => {
    vi.stubGlobal(
      'ResizeObserver',
      class {
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
  });
  afterEach(() => vi.unstubAllGlobals());

  const months = (n: number) =>
    Array.from({ length: n }, (_, i) => event({ date: `${2023 + Math.floor(i / 12)}-${String((i % 12) + 1).padStart(2, '0')}-07` }));

  it('hands the data row of a clicked line dot to the pin', () => {
    const onPin = vi.fn();
    const Dot = pinningDot(onPin);
    const row = { month: '2024-06', shoots: 3 };
    const { container } = render(
      <svg>
        <Dot {...({ cx: 10, cy: 10, r: 4, payload: row, index: 0, dataKey: 'shoots', fill: '#fff', stroke: '#000', strokeWidth: 1, value: 3 } as ActiveDotProps)} />
      </svg>,
    );
    fireEvent.click(container.querySelector('circle')!);
    expect(onPin).toHaveBeenCalledWith(row);
  });

  it.each([
    [12, null],
    [13, 'YoY Growth: ▲ 0.0%'],
  ])('with %i months of shoots shows the growth badge %j', async (n, badge) => {
    invoke.mockResolvedValue(JSON.stringify(months(n)));
    renderTab();
    await act(async () => {
      fireEvent.click(screen.getByText('Custom Sync'));
    });
    expect(screen.getByText('Volume vs. Market Trends')).toBeTruthy();
    expect(screen.getByText('Monthly Revenue vs. Estimated Income')).toBeTruthy();
    expect(screen.queryByText(/YoY Growth/)?.textContent ?? null).toBe(badge);
  });
});

describe('StatsTooltip', () => {
  const payload = [
    { name: 'Total Shoots', value: 4, color: '#111' },
    { name: 'Rate', value: 6.456, color: '#222' },
  ];

  it('draws nothing unless active with entries', () => {
    const { container } = render(
      <>
        <StatsTooltip active={false} payload={payload} label="x" theme={theme} />
        <StatsTooltip active payload={[]} label="x" theme={theme} />
      </>,
    );
    expect(container.innerHTML).toBe('');
  });

  it('shows one decimal for fractions and closes a pin without passing the click on', () => {
    const onClose = vi.fn();
    const outer = vi.fn();
    render(
      <div onClick={outer}>
        <StatsTooltip active isPinned payload={payload} label="2024-06" onClose={onClose} theme={theme} />
      </div>,
    );
    expect(screen.getByText('📌 2024-06')).toBeTruthy();
    expect(screen.getByText('6.5')).toBeTruthy();
    expect(screen.getByText(/^\s*4$/)).toBeTruthy();
    fireEvent.click(screen.getByTitle('Close Pinned Stats'));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(outer).not.toHaveBeenCalled();
  });
});

describe('serviceBadge', () => {
  const c = statsPalette(theme);
  it.each<[string, number, number, string | null]>([
    ['HueLift', 0, 0, 'excluded'],
    ['PORT Prm', 99, 0, '33% fixed'],
    ['Trip Charge', 36, 0, '90%'],
    ['Cancellation Fee', 25, 0, '$25 flat'],
    ['Weekend Fee', 29, 0, '$29 flat'],
    ['Home Measurement', 10, 0, '$10 flat'],
    ['Contract Discount', 0, -50, 'reduction'],
    ['MLS 2D', 12, 0, 'flat'],
    ['MLS 2D', 12, 69, null],
    ['36 Images', 0, 206, null],
  ])('marks %s (flat %d, base %d) with %j', (name, flat, base, badge) => {
    expect(serviceBadge(name, flat, base, c)?.text ?? null).toBe(badge);
  });
});
