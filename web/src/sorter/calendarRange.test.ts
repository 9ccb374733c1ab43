import { beforeEach, describe, expect, it, vi } from 'vitest';

const refresh = vi.hoisted(() => ({ renewAccessToken: vi.fn() }));
vi.mock('../session/tokenRefresh', () => refresh);
const bridge = vi.hoisted(() => ({ invoke: vi.fn() }));
vi.mock('./native', () => bridge);

import { fetchCalendarRange, SESSION_EXPIRED } from './calendarRange';

const EXPIRED = 'Google API Error: 401 Unauthorized';

/** fetch_calendar_json answers from the queue; logout_google answers as given. */
function calendar(fetches: Array<string | Error>, logout: unknown = null) {
  bridge.invoke.mockImplementation(async (cmd: string) => {
    if (cmd === 'logout_google') {
      if (logout instanceof Error) throw logout;
      return logout;
    }
    const next = fetches.shift();
    if (next === undefined) throw new Error('unexpected fetch');
    if (next instanceof Error) throw next.message;
    return next;
  });
}
const commands = () => bridge.invoke.mock.calls.map(([cmd]) => cmd);

beforeEach(() => {
  bridge.invoke.mockReset();
  refresh.renewAccessToken.mockReset();
});

describe('fetchCalendarRange', () => {
  it('asks for the days and answers the text', async () => {
    calendar(['[]']);
    await expect(fetchCalendarRange('2025-03-07', '2025-03-08')).resolves.toBe('[]');
    expect(bridge.invoke).toHaveBeenCalledWith('fetch_calendar_json', { start: '2025-03-07', end: '2025-03-08' });
  });

  it('renews a refused token once and reads again', async () => {
    calendar([new Error(EXPIRED), '[{"id":"a"}]']);
    refresh.renewAccessToken.mockResolvedValue('refreshed');
    await expect(fetchCalendarRange('2025-03-07', '2025-03-07')).resolves.toBe('[{"id":"a"}]');
    expect(commands()).toEqual(['fetch_calendar_json', 'fetch_calendar_json']);
  });

  it.each([null, new Error('No token found.')])('signs out of the calendar alone when the renewal is refused (logout answers %s)', async (logout) => {
    calendar([new Error(EXPIRED)], logout);
    refresh.renewAccessToken.mockResolvedValue('failed');
    await expect(fetchCalendarRange('2025-03-07', '2025-03-07')).rejects.toThrow(SESSION_EXPIRED);
    expect(commands()).toEqual(['fetch_calendar_json', 'logout_google']);
  });

  it('keeps the sign-in and shows the error when the token endpoint cannot be reached', async () => {
    calendar([new Error(EXPIRED)]);
    refresh.renewAccessToken.mockResolvedValue('unreachable');
    await expect(fetchCalendarRange('2025-03-07', '2025-03-07')).rejects.toBe(EXPIRED);
    expect(commands()).toEqual(['fetch_calendar_json']);
  });

  it('passes other failures on without renewing', async () => {
    calendar([new Error('Google API Error: 500 Backend Error')]);
    await expect(fetchCalendarRange('2025-03-07', '2025-03-07')).rejects.toBe('Google API Error: 500 Backend Error');
    expect(refresh.renewAccessToken).not.toHaveBeenCalled();
  });
});
