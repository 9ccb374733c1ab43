// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => ({
  invoke: vi.fn(),
  deploymentValue: vi.fn((key: string) =>
    key === 'google_token_endpoint' ? 'https://token.test/o/token' : 'https://notify.test',
  ),
}));
vi.mock('../app/native', () => native);

import { deferred } from '../app/testing/deferred';
import { type CalendarLoadError, type CalendarLoaderHost, CACHED_EVENTS_KEY, createCalendarLoader } from './calendarLoader';

function makeHost(overrides: Partial<CalendarLoaderHost> = {}) {
  const state = {
    tokenExists: undefined as boolean | undefined,
    loading: [] as boolean[],
    sessionExpired: undefined as boolean | undefined,
    slowNetwork: undefined as boolean | undefined,
    events: undefined as unknown[] | undefined,
    weekStart: new Date(2025, 2, 5, 12),
  };
  const host: CalendarLoaderHost = {
    isMobile: () => false,
    isOnline: () => true,
    weekStart: () => state.weekStart,
    calendarView: () => 'Week',
    setTokenExists: (v) => (state.tokenExists = v),
    setCalLoading: (v) => state.loading.push(v),
    setSessionExpired: (v) => (state.sessionExpired = v),
    setSlowNetwork: (v) => (state.slowNetwork = v),
    setCalEvents: (e) => (state.events = e),
    ...overrides,
  };
  return { host, state };
}

const TOKEN_FILE = JSON.stringify([{ token: { access_token: 'old', refresh_token: 'refresh-1' } }]);
const events = (...ids: string[]) => JSON.stringify(ids.map((id) => ({ id })));

/** Routes commands to answers; fetch_calendar_json answers come from a queue. */
function routeCommands(calendarAnswers: Array<() => Promise<string>>, extra: Record<string, () => unknown> = {}) {
  native.invoke.mockImplementation((cmd: string) => {
    if (cmd === 'check_token_exists') return Promise.resolve(true);
    if (cmd === 'fetch_calendar_json') {
      const next = calendarAnswers.shift();
      return next ? next() : Promise.reject(new Error('unexpected fetch'));
    }
    if (cmd === 'read_token_file') return Promise.resolve(TOKEN_FILE);
    if (cmd === 'get_google_credentials') return Promise.resolve(['client-id', 'client-secret']);
    if (cmd in extra) return Promise.resolve(extra[cmd]());
    return Promise.resolve(null);
  });
}

const calls = (cmd: string) => native.invoke.mock.calls.filter(([name]) => name === cmd);
const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

let fetchMock: ReturnType<typeof vi.fn>;
beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  localStorage.setItem('user_email_cache', 'pat@firm.net');
  localStorage.setItem('machine_id', 'machine-1');
  native.invoke.mockReset();
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const tokenPosts = () => fetchMock.mock.calls.filter(([url]) => url === 'https://token.test/o/token');
const serverPosts = (path: string) => fetchMock.mock.calls.filter(([url]) => url === `https://notify.test${path}`);

describe('calendar loader', () => {
  it('fetches the shown week after 50 ms, applies and caches the events, and clears loading', async () => {
    routeCommands([() => Promise.resolve(events('a', 'b'))]);
    const { host, state } = makeHost();
    await createCalendarLoader(host).fetchCalendar();
    expect(state.loading).toEqual([true]);
    expect(calls('fetch_calendar_json')).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(50);
    expect(calls('fetch_calendar_json')[0][1]).toEqual({ start: '2025-03-02', end: '2025-03-08' });
    expect(state.events).toEqual([{ id: 'a' }, { id: 'b' }]);
    expect(localStorage.getItem(CACHED_EVENTS_KEY)).toBe(events('a', 'b'));
    expect(state.loading).toEqual([true, false]);
    expect(state.slowNetwork).toBe(false);
  });

  it('uses the week start current when the run starts, not when it was asked for', async () => {
    routeCommands([() => Promise.resolve('[]')]);
    const { host, state } = makeHost();
    await createCalendarLoader(host).fetchCalendar();
    state.weekStart = new Date(2025, 2, 12, 12);
    await vi.advanceTimersByTimeAsync(50);
    expect(calls('fetch_calendar_json')[0][1]).toEqual({ start: '2025-03-09', end: '2025-03-15' });
  });

  it('sends nothing on a phone that is offline, and stops after the check without a token', async () => {
    const offline = makeHost({ isMobile: () => true, isOnline: () => false });
    await createCalendarLoader(offline.host).fetchCalendar();
    expect(native.invoke).not.toHaveBeenCalled();

    native.invoke.mockResolvedValue(false);
    const { host, state } = makeHost();
    await createCalendarLoader(host).fetchCalendar();
    await vi.advanceTimersByTimeAsync(100);
    expect(native.invoke.mock.calls.map(([cmd]) => cmd)).toEqual(['check_token_exists']);
    expect(state.tokenExists).toBe(false);
    expect(state.loading).toEqual([]);
  });

  it('never lets an older run replace the events of a run started after it', async () => {
    const slow = deferred<string>();
    routeCommands([() => slow.promise, () => Promise.resolve(events('new'))]);
    const { host, state } = makeHost();
    const loader = createCalendarLoader(host);
    await loader.fetchCalendar(true);
    await loader.fetchCalendar(true);
    await flush();
    expect(state.events).toEqual([{ id: 'new' }]);
    slow.resolve(events('old'));
    await flush();
    expect(state.events).toEqual([{ id: 'new' }]);
    expect(localStorage.getItem(CACHED_EVENTS_KEY)).toBe(events('new'));
  });

  it('applies an older answer that arrives before the newer run has answered', async () => {
    const first = deferred<string>();
    const second = deferred<string>();
    routeCommands([() => first.promise, () => second.promise]);
    const { host, state } = makeHost();
    const loader = createCalendarLoader(host);
    await loader.fetchCalendar(true);
    await loader.fetchCalendar(true);
    first.resolve(events('first'));
    await flush();
    expect(state.events).toEqual([{ id: 'first' }]);
    second.resolve(events('second'));
    await flush();
    expect(state.events).toEqual([{ id: 'second' }]);
  });

  it('clears loading for a dropped answer too', async () => {
    const slow = deferred<string>();
    routeCommands([() => slow.promise, () => Promise.resolve(events('new'))]);
    const { host, state } = makeHost();
    const loader = createCalendarLoader(host);
    await loader.fetchCalendar();
    await vi.advanceTimersByTimeAsync(50);
    await loader.fetchCalendar();
    await vi.advanceTimersByTimeAsync(50);
    slow.resolve(events('old'));
    await flush();
    expect(state.loading.filter((v) => !v)).toHaveLength(2);
    expect(state.events).toEqual([{ id: 'new' }]);
  });

  it('gives up after 4,000 ms with SLOW_NETWORK, keeps the events and drops the late answer', async () => {
    const late = deferred<string>();
    routeCommands([() => late.promise]);
    const { host, state } = makeHost();
    await createCalendarLoader(host).fetchCalendar(true);
    await vi.advanceTimersByTimeAsync(3999);
    expect(state.slowNetwork).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(state.slowNetwork).toBe(true);
    expect(console.warn).toHaveBeenCalledWith('⏱️ Network is too slow. Snapping to offline mode.');
    late.resolve(events('late'));
    await flush();
    expect(state.events).toBeUndefined();
    expect(localStorage.getItem(CACHED_EVENTS_KEY)).toBeNull();
  });

  it('keeps the events on any other failure without refreshing', async () => {
    routeCommands([() => Promise.reject('Google API Error: 500 Backend Error')]);
    const { host, state } = makeHost();
    await createCalendarLoader(host).fetchCalendar(true);
    await flush();
    expect(state.events).toBeUndefined();
    expect(calls('read_token_file')).toHaveLength(0);
    expect(console.error).toHaveBeenCalledWith('Failed to fetch calendar:', 'Google API Error: 500 Backend Error');
  });
});

describe('silent token refresh', () => {
  const refused = () => Promise.reject('Google API Error: 401 Unauthorized');

  it('posts one refresh form in order, saves the new token and retries once', async () => {
    routeCommands([refused, () => Promise.resolve(events('fresh'))]);
    fetchMock.mockResolvedValue(new Response(JSON.stringify({ access_token: 'new-access', refresh_token: 'ignored' })));
    const { host, state } = makeHost();
    await createCalendarLoader(host).fetchCalendar();
    await vi.advanceTimersByTimeAsync(50);
    await flush();
    expect(tokenPosts()).toHaveLength(1);
    const [, init] = tokenPosts()[0];
    expect(init.headers).toEqual({ 'Content-Type': 'application/x-www-form-urlencoded' });
    expect(init.body).toBe('client_id=client-id&client_secret=client-secret&refresh_token=refresh-1&grant_type=refresh_token');
    expect(calls('save_google_token')).toEqual([['save_google_token', { access: 'new-access', refresh: 'refresh-1' }]]);
    expect(calls('fetch_calendar_json')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(50);
    expect(calls('fetch_calendar_json')).toHaveLength(2);
    expect(state.events).toEqual([{ id: 'fresh' }]);
    expect(state.tokenExists).toBe(true);
    expect(state.loading).toEqual([true, false]);
  });

  it('expires the session when the retry is refused the same way, without a second refresh', async () => {
    routeCommands([refused, refused]);
    fetchMock.mockImplementation((url: string) =>
      Promise.resolve(new Response(url.includes('token.test') ? '{"access_token":"new-access"}' : '')),
    );
    const { host, state } = makeHost();
    await createCalendarLoader(host).fetchCalendar(true);
    await flush();
    await flush();
    expect(tokenPosts()).toHaveLength(1);
    expect(calls('fetch_calendar_json')).toHaveLength(2);
    expect(calls('logout_google')).toHaveLength(1);
    expect(serverPosts('/logout')).toHaveLength(1);
    expect(JSON.parse(serverPosts('/logout')[0][1].body)).toEqual({ calendarId: 'pat@firm.net', machineId: 'machine-1' });
    expect(state.sessionExpired).toBe(true);
    expect(state.tokenExists).toBe(false);
  });

  it.each([
    ['a refusal', () => Promise.resolve(new Response('{"error":"invalid_grant"}', { status: 400 }))],
    ['a refusal without JSON', () => Promise.resolve(new Response('denied', { status: 401 }))],
  ])('signs out after %s', async (_name, answer) => {
    routeCommands([refused]);
    fetchMock.mockImplementation((url: string) => (url.includes('token.test') ? answer() : Promise.resolve(new Response(''))));
    const { host, state } = makeHost();
    await createCalendarLoader(host).fetchCalendar(true);
    await flush();
    expect(calls('logout_google')).toHaveLength(1);
    expect(calls('save_google_token')).toHaveLength(0);
    expect(state.sessionExpired).toBe(true);
    expect(state.tokenExists).toBe(false);
    expect(console.error).toHaveBeenCalledWith('🚨 401 REFRESH FAILED: Wiping token from disk to break infinite loop!');
  });

  it.each([
    ['no HTTP answer', () => Promise.reject(new TypeError('Failed to fetch'))],
    ['a server error', () => Promise.resolve(new Response('upstream down', { status: 503 }))],
  ])('keeps the session when the token endpoint gives %s', async (_name, answer) => {
    routeCommands([refused]);
    fetchMock.mockImplementation(answer);
    const { host, state } = makeHost();
    await createCalendarLoader(host).fetchCalendar(true);
    await flush();
    expect(tokenPosts()).toHaveLength(1);
    expect(console.error).toHaveBeenCalledWith('❌ Silent refresh failed:', expect.anything());
    expect(calls('logout_google')).toHaveLength(0);
    expect(serverPosts('/logout')).toHaveLength(0);
    expect(state.sessionExpired).toBe(false);
    expect(state.tokenExists).toBe(true);
  });

  it('treats a token request that never answers as unreachable', async () => {
    routeCommands([refused]);
    fetchMock.mockImplementation((url: string, init: RequestInit) =>
      url.includes('token.test')
        ? new Promise((_resolve, reject) =>
            init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))),
          )
        : Promise.resolve(new Response('')),
    );
    const { host, state } = makeHost();
    await createCalendarLoader(host).fetchCalendar(true);
    await flush();
    expect(tokenPosts()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(15_000);
    await flush();
    expect(console.error).toHaveBeenCalledWith('❌ Silent refresh failed:', expect.anything());
    expect(calls('logout_google')).toHaveLength(0);
    expect(state.tokenExists).toBe(true);
  });

  it('expires at once, without asking Google, when the token file has no refresh token', async () => {
    routeCommands([refused], {});
    native.invoke.mockImplementation((cmd: string) => {
      if (cmd === 'check_token_exists') return Promise.resolve(true);
      if (cmd === 'fetch_calendar_json') return refused();
      if (cmd === 'read_token_file') return Promise.resolve('[{"token":{"access_token":"x"}}]');
      return Promise.resolve(null);
    });
    fetchMock.mockResolvedValue(new Response(''));
    const { host, state } = makeHost();
    await createCalendarLoader(host).fetchCalendar(true);
    await flush();
    expect(tokenPosts()).toHaveLength(0);
    expect(calls('get_google_credentials')).toHaveLength(0);
    expect(calls('logout_google')).toHaveLength(1);
    expect(state.sessionExpired).toBe(true);
  });
});

describe('calendar load errors', () => {
  function errorHost(overrides: Partial<CalendarLoaderHost> = {}) {
    const errors: Array<CalendarLoadError | null> = [];
    const made = makeHost({ setCalError: (e) => errors.push(e), ...overrides });
    return { ...made, errors, last: () => errors[errors.length - 1] };
  }

  it('a stalled first load of the period says it timed out; the retry clears it and later failures keep the events', async () => {
    const stalled = deferred<string>();
    routeCommands([
      () => stalled.promise,
      () => Promise.resolve(events('a')),
      () => Promise.reject('Google API Error: 503 backend unavailable'),
    ]);
    const { host, state, last } = errorHost();
    const loader = createCalendarLoader(host);
    await loader.fetchCalendar();
    await vi.advanceTimersByTimeAsync(50 + 4000);
    expect(last()).toEqual({ kind: 'unloaded', message: 'The calendar did not answer within 4 seconds.' });
    expect(last()!.message).not.toContain('SLOW_NETWORK');

    await loader.fetchCalendar();
    await vi.advanceTimersByTimeAsync(50);
    expect(last()).toBeNull();
    expect(state.events).toEqual([{ id: 'a' }]);

    await loader.fetchCalendar(true);
    await flush();
    expect(last()).toEqual({
      kind: 'refresh',
      message: 'The calendar could not be loaded: Google API Error: 503 backend unavailable',
    });
    expect(state.events).toEqual([{ id: 'a' }]);
  });

  it('says nothing for a run that a newer one overtook, on a phone gone offline, or for an expired session', async () => {
    const older = deferred<string>();
    routeCommands([() => older.promise, () => Promise.resolve(events('b'))]);
    const overtaken = errorHost();
    const loader = createCalendarLoader(overtaken.host);
    await loader.fetchCalendar(true);
    await loader.fetchCalendar(true);
    await flush();
    older.reject('Google API Error: 500');
    await flush();
    expect(overtaken.errors).toEqual([null]);

    routeCommands([() => new Promise<string>(() => {})]);
    const phone = errorHost({ isMobile: () => true });
    await createCalendarLoader(phone.host).fetchCalendar(true);
    await vi.advanceTimersByTimeAsync(4000);
    expect(phone.state.slowNetwork).toBe(true);
    expect(phone.errors).toEqual([]);

    routeCommands([() => Promise.reject('Google API Error: 401 unauthorized')], {});
    fetchMock.mockResolvedValue({ ok: false, json: async () => ({ error: 'invalid_grant' }) });
    const expired = errorHost();
    await createCalendarLoader(expired.host).fetchCalendar(true);
    await flush();
    await vi.advanceTimersByTimeAsync(100);
    expect(expired.state.sessionExpired).toBe(true);
    expect(expired.errors.filter(Boolean)).toEqual([]);
  });
});
