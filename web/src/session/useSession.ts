// The session side of the root: sign-in and sign-out, the calendar loader and the
// triggers that refresh it, device registration and the live channel. The values
// live in the root component through this hook.
import { type MutableRefObject, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { invoke, osType, showNotification, startAuthSession } from '../app/native';
import type { TabKey } from '../app/tabs';
import type { CalendarView } from '../app/week';
import type { NotificationSettings } from '../settings/settingsSchema';
import { storedNotificationSettings } from '../settings/settingsSchema';
import { type CalendarEvent, type CalendarLoadError, CACHED_EVENTS_KEY, createCalendarLoader } from './calendarLoader';
import { expireSession } from './expireSession';
import { type LiveMessage, openLiveChannel } from './liveChannel';
import { notificationText } from './liveNotifications';
import { readJson, readText, writeText } from './localStore';
import { getMachineId } from './machineId';
import { ensureNotificationPermission } from './notificationPermission';
import {
  APNS_TOKEN_KEY,
  EMAIL_CACHE_KEY,
  notifyServerLogout,
  postToServer,
  registerDeviceBody,
  updateSettingsBody,
} from './notificationServer';
import { liveChannelUrl, notificationServerOrigin } from './serverConfig';
import { parseSignInCallback, signInPageUrl } from './signInCallback';
import { errorText } from './tokenError';

export const SILENT_REFRESH_MS = 60_000;
export const RESUME_REFRESH_DELAY_MS = 1_500;
const LOOPBACK_ORIGIN = 'http://127.0.0.1:3456';

export interface UserName {
  first: string;
  last: string;
}

export interface SessionInputs {
  isMobile: boolean;
  online: boolean;
  activeTab: TabKey;
  calendarView: CalendarView;
  currentWeekStart: Date;
  /** Always the newest `currentWeekStart`, also between renders. */
  weekStartRef: MutableRefObject<Date>;
  notificationSettings: NotificationSettings;
}

function osTypeOrEmpty(): string {
  try {
    return osType();
  } catch {
    return '';
  }
}

function initialEvents(): CalendarEvent[] {
  const cached = readJson(CACHED_EVENTS_KEY);
  return Array.isArray(cached) ? (cached as CalendarEvent[]) : [];
}

function initialUserName(): UserName {
  return { first: readText('user_first_name') ?? '', last: readText('user_last_name') ?? '' };
}

/** The repaint nudge of a resume: the web view sometimes shows a stale frame otherwise. */
function nudgeRepaint(): void {
  const root = document.documentElement;
  root.style.transform = 'translateZ(0)';
  requestAnimationFrame(() => {
    root.style.transform = '';
    const body = document.body;
    const display = body.style.display;
    body.style.display = 'none';
    void body.offsetHeight;
    body.style.display = display;
  });
}

async function showDesktopNotification(message: LiveMessage): Promise<void> {
  const title = String(message.title ?? '');
  if (document.hasFocus()) {
    console.log(`👀 App is actively focused. Skipping native banner for: ${title}`);
    return;
  }
  if (!(await ensureNotificationPermission())) return;
  const text = notificationText(message);
  try {
    showNotification(text.title, text.body);
  } catch (error) {
    console.error('❌ Failed to show notification:', error);
  }
}

export function useSession(inputs: SessionInputs) {
  const [tokenExists, setTokenExists] = useState(false);
  const [sessionExpired, setSessionExpired] = useState(false);
  const [authenticating, setAuthenticating] = useState(false);
  const [calEvents, setCalEvents] = useState<CalendarEvent[]>(initialEvents);
  const [calLoading, setCalLoading] = useState(false);
  const [slowNetwork, setSlowNetwork] = useState(false);
  const [calError, setCalError] = useState<CalendarLoadError | null>(null);
  const [liveRefreshCount, setLiveRefreshCount] = useState(0);
  const [userName, setUserName] = useState<UserName>(initialUserName);

  // Timers and listeners read the newest values through this mirror.
  const latest = useRef(inputs);
  latest.current = inputs;
  const tokenRef = useRef(tokenExists);
  tokenRef.current = tokenExists;

  const loader = useMemo(
    () =>
      createCalendarLoader({
        isMobile: () => latest.current.isMobile,
        isOnline: () => navigator.onLine,
        weekStart: () => latest.current.weekStartRef.current,
        calendarView: () => latest.current.calendarView,
        setTokenExists,
        setCalLoading,
        setSessionExpired,
        setSlowNetwork,
        setCalError,
        setCalEvents,
      }),
    [],
  );
  const fetchCalendar = loader.fetchCalendar;
  // What a screen runs when its own renewal was refused.
  const endExpiredSession = useCallback(() => expireSession({ setSessionExpired, setTokenExists }), []);

  const loginToGoogle = useCallback(async (): Promise<void> => {
    setAuthenticating(true);
    try {
      const machineId = getMachineId();
      const os = osTypeOrEmpty();
      const loopback = os === 'windows' || os === 'linux';
      const authUrl = signInPageUrl(notificationServerOrigin(), machineId, loopback);
      const callbackUrl = loopback
        ? LOOPBACK_ORIGIN + (await invoke<string>('start_oauth_loopback', { authUrl }))
        : await startAuthSession(authUrl, 'hdlhelper');
      const result = parseSignInCallback(callbackUrl);
      writeText(EMAIL_CACHE_KEY, result.email);
      if (result.firstName || result.lastName) {
        writeText('user_first_name', result.firstName);
        writeText('user_last_name', result.lastName);
        setUserName({ first: result.firstName, last: result.lastName });
      }
      await invoke('save_google_token', { refresh: result.refreshToken, access: result.accessToken });
      setTokenExists(true);
      setAuthenticating(false);
      try {
        await postToServer(
          '/update-settings',
          updateSettingsBody(result.email, machineId, latest.current.notificationSettings),
        );
      } catch (error) {
        console.error('❌ Failed to sync settings on login:', error);
      }
    } catch (error) {
      console.error('❌ Login cancelled or failed:', error);
      setAuthenticating(false);
    }
  }, []);

  const signOut = useCallback(async (): Promise<void> => {
    await notifyServerLogout();
    try {
      await invoke('logout_google');
      setTokenExists(false);
      setCalEvents([]);
    } catch (error) {
      console.error(error);
      window.alert(`❌ Logout failed:\n${errorText(error)}`);
    }
  }, []);

  /** After the settings load found a token: register the device and its settings, unawaited. */
  const startupRegistration = useCallback((stored: Record<string, unknown>): void => {
    const email = readText(EMAIL_CACHE_KEY);
    if (!email) return;
    const machineId = getMachineId();
    const deviceToken = readText(APNS_TOKEN_KEY);
    if (deviceToken) postToServer('/register-device', registerDeviceBody(email, machineId, deviceToken)).catch(() => {});
    postToServer('/update-settings', updateSettingsBody(email, machineId, storedNotificationSettings(stored))).catch(
      () => {},
    );
  }, []);

  const registerPushDevice = useCallback(async (): Promise<void> => {
    if (!latest.current.isMobile || !tokenRef.current || !navigator.onLine) return;
    const deviceToken = readText(APNS_TOKEN_KEY);
    const email = readText(EMAIL_CACHE_KEY);
    if (!deviceToken || !email) return;
    try {
      const response = await postToServer('/register-device', registerDeviceBody(email, getMachineId(), deviceToken));
      if (response.ok) console.log('📱 Device registered for push notifications.');
    } catch (error) {
      console.error('❌ Failed to register mobile device:', error);
    }
  }, []);

  const { activeTab, currentWeekStart, calendarView, isMobile, online } = inputs;

  // The shown period, tab, view or sign-in state changed on the calendar tab.
  useEffect(() => {
    if (activeTab === 'calendar') void fetchCalendar(false);
  }, [activeTab, currentWeekStart, tokenExists, calendarView, fetchCalendar]);

  useEffect(() => {
    if (activeTab !== 'calendar' || !tokenExists) return;
    const timer = setInterval(() => void fetchCalendar(true), SILENT_REFRESH_MS);
    return () => clearInterval(timer);
  }, [activeTab, currentWeekStart, tokenExists, calendarView, fetchCalendar]);

  const seenLiveCount = useRef(0);
  useEffect(() => {
    if (liveRefreshCount === seenLiveCount.current) return;
    seenLiveCount.current = liveRefreshCount;
    if (latest.current.activeTab !== 'calendar') return;
    console.log('🔄 Silent Live Refresh Triggered!');
    void fetchCalendar(true);
  }, [liveRefreshCount, fetchCalendar]);

  useEffect(() => {
    const timers = new Set<ReturnType<typeof setTimeout>>();
    const onAppResume = () => {
      nudgeRepaint();
      const timer = setTimeout(() => {
        timers.delete(timer);
        if (tokenRef.current && latest.current.activeTab === 'calendar') void fetchCalendar(true);
      }, RESUME_REFRESH_DELAY_MS);
      timers.add(timer);
    };
    const onVisibility = () => {
      if (document.visibilityState === 'visible') onAppResume();
    };
    document.addEventListener('visibilitychange', onVisibility);
    window.addEventListener('focus', onAppResume);
    window.addEventListener('pageshow', onAppResume);
    return () => {
      document.removeEventListener('visibilitychange', onVisibility);
      window.removeEventListener('focus', onAppResume);
      window.removeEventListener('pageshow', onAppResume);
      for (const timer of timers) clearTimeout(timer);
    };
  }, [fetchCalendar]);

  useEffect(() => {
    if (tokenExists && isMobile) void registerPushDevice();
  }, [tokenExists, isMobile, online, registerPushDevice]);

  useEffect(() => {
    const onToken = () => void registerPushDevice();
    window.addEventListener('apns-token', onToken);
    return () => window.removeEventListener('apns-token', onToken);
  }, [registerPushDevice]);

  useEffect(() => {
    if (!tokenExists) return;
    const email = readText(EMAIL_CACHE_KEY);
    if (!email) return;
    return openLiveChannel({
      url: liveChannelUrl(notificationServerOrigin()),
      email,
      machineId: getMachineId(),
      os: osTypeOrEmpty(),
      onCalendarRefresh: () => setLiveRefreshCount((count) => count + 1),
      onDesktopNotification: (message) => void showDesktopNotification(message),
    });
  }, [tokenExists]);

  return {
    tokenExists,
    setTokenExists,
    sessionExpired,
    authenticating,
    calEvents,
    calLoading,
    slowNetwork,
    calError,
    liveRefreshCount,
    userName,
    fetchCalendar,
    endExpiredSession,
    loginToGoogle,
    signOut,
    startupRegistration,
  };
}
