// The root of the web interface: every application-wide value, the start-up
// sequence, the navigation for desktop and mobile and the global transfer card.
import { type ChangeEvent, type CSSProperties, useCallback, useEffect, useRef, useState } from 'react';
import { LogIn, LogOut } from 'lucide-react';
import { SettingsTab } from '../settings/SettingsTab';
import { pickNotificationSettings } from '../settings/settingsSchema';
import { readJson, readText, writeText } from '../session/localStore';
import { useSession } from '../session/useSession';
import { makeTheme, themeCssVariables } from '../theme/theme';
import { BottomTabBar } from './BottomTabBar';
import type { CalendarEventSummary } from '../booking/bookingText';
import { AvailabilityManager } from '../availability/AvailabilityManager';
import { CalendarTab } from '../calendar/CalendarTab';
import { GeneratorTab } from '../generator/GeneratorTab';
import { StatsTab } from '../stats/StatsTab';
import { type SettingsStoreHandle, type Unlisten, appVersion, emit, invoke, listen, loadSettingsStore, osType } from './native';
import { exposureSetting } from '../sorter/previewHandoff';
import { SorterTab } from '../sorter/SorterTab';
import { UploadTab } from '../upload/UploadTab';
import { readStoredSettings } from './settingsLoad';
import { Sidebar } from './Sidebar';
import { type TabKey, chooseStartTab, detectMobile, servedTab } from './tabs';
import { TransferProgressCard } from './TransferProgressCard';
import { useScreenWakeLock } from './useScreenWakeLock';
import { useSettings } from './useSettings';
import { useTransferMirror } from './useTransferMirror';
import { PagePrompts } from '../prompts/PagePrompts';
import {
  type CalendarView,
  formatDateKey,
  getToday,
  initialWeekStart,
  isCalendarView,
  parseJumpDate,
  stepPeriod,
} from './week';

const GENERATOR_DATE_REFRESH_MS = 60_000;
const TODAY_SCROLL_DELAY_MS = 300;

function detectMobileNow(): boolean {
  return detectMobile(osType, navigator.userAgent, navigator.maxTouchPoints ?? 0);
}

function initialSelectedEvent(): CalendarEventSummary | null {
  const stored = readJson('calendar_selected_event');
  return stored && typeof stored === 'object' && !Array.isArray(stored) ? (stored as CalendarEventSummary) : null;
}

function initialCalendarView(): CalendarView {
  const stored = readText('calendar_view_preference');
  return isCalendarView(stored) ? stored : 'Week';
}

export default function App() {
  // "last_active_tab" as this page found it: the start-tab rule asks about the earlier run.
  const [rememberedTab] = useState(() => readText('last_active_tab'));
  const [activeTab, setActiveTab] = useState<TabKey>(() => servedTab(rememberedTab));
  const [isMobile, setIsMobile] = useState(false);
  const [online, setOnline] = useState(() => navigator.onLine);
  const [calendarView, setCalendarView] = useState<CalendarView>(initialCalendarView);
  const [selectedEvent, setSelectedEvent] = useState<CalendarEventSummary | null>(initialSelectedEvent);
  const [currentWeekStart, setCurrentWeekStart] = useState<Date>(() => initialWeekStart(readText('saved_week_start')));
  const weekStartRef = useRef(currentWeekStart);
  const [selectedPath, setSelectedPath] = useState<string | null>(null);
  const [startDate, setStartDate] = useState(getToday);
  const [endDate, setEndDate] = useState(getToday);
  const [store, setStore] = useState<SettingsStoreHandle | null>(null);
  const [pendingTodayScroll, setPendingTodayScroll] = useState(true);
  const [version, setVersion] = useState('');
  const { settings, setSetting, setters } = useSettings();

  const session = useSession({
    isMobile,
    online,
    activeTab,
    calendarView,
    currentWeekStart,
    weekStartRef,
    notificationSettings: pickNotificationSettings(settings),
  });
  const { tokenExists, setTokenExists, calLoading, calEvents, slowNetwork, startupRegistration } = session;
  const isOfflineMode = isMobile && (!online || slowNetwork);

  // Start-up, in order: platform and network, heartbeat, transfer store, version,
  // write-backs, then the settings load.
  useEffect(() => {
    setIsMobile(detectMobileNow());
    const goOnline = () => setOnline(true);
    const goOffline = () => setOnline(false);
    window.addEventListener('online', goOnline);
    window.addEventListener('offline', goOffline);
    return () => {
      window.removeEventListener('online', goOnline);
      window.removeEventListener('offline', goOffline);
    };
  }, []);

  useEffect(() => {
    let unlisten: Unlisten | null = null;
    let gone = false;
    listen('native-resume-ping', () => void emit('js-heartbeat').catch(() => {}))
      .then((stop) => {
        if (gone) void stop();
        else unlisten = stop;
      })
      .catch((error) => console.error('Failed to listen for resume pings:', error));
    return () => {
      gone = true;
      if (unlisten) void unlisten();
    };
  }, []);

  const transfer = useTransferMirror();
  useScreenWakeLock(transfer.batchStatus.active);

  useEffect(() => {
    appVersion()
      .then(setVersion)
      .catch(() => {
        console.error('Failed to get version');
        setVersion('?.?.?');
      });
  }, []);

  useEffect(() => writeText('last_active_tab', activeTab), [activeTab]);
  useEffect(() => writeText('calendar_view_preference', calendarView), [calendarView]);
  useEffect(() => writeText('saved_week_start', currentWeekStart.toISOString()), [currentWeekStart]);

  useEffect(() => {
    void (async () => {
      try {
        const loaded = await loadSettingsStore();
        setStore(loaded);
        const mobile = detectMobileNow();
        const stored = await readStoredSettings(loaded, {
          applySetting: setSetting,
          setSelectedPath,
          applyDefaultTab: (value) => {
            const choice = chooseStartTab({ storedDefaultTab: value, rememberedTab, isMobile: mobile });
            if (choice.defaultTab !== null) setSetting('defaultTab', choice.defaultTab);
            if (choice.activeTab !== null) setActiveTab(choice.activeTab);
          },
        });
        const exists = await invoke<boolean>('check_token_exists');
        setTokenExists(exists);
        if (exists) startupRegistration(stored);
      } catch (error) {
        console.error('Error loading settings:', error);
      }
    })();
    // Once per page: the load reads the store as it was at start.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    if (isOfflineMode && activeTab !== 'calendar') setActiveTab('calendar');
  }, [isOfflineMode, activeTab]);

  useEffect(() => {
    if (!settings.maintainCurrentDate || activeTab !== 'generator') return;
    const keepToday = () => {
      const today = getToday();
      setStartDate(today);
      setEndDate(today);
    };
    keepToday();
    const timer = setInterval(keepToday, GENERATOR_DATE_REFRESH_MS);
    return () => clearInterval(timer);
  }, [activeTab, settings.maintainCurrentDate]);

  useEffect(() => {
    if (activeTab === 'calendar') setPendingTodayScroll(true);
  }, [activeTab]);

  useEffect(() => {
    if (!pendingTodayScroll || calLoading || !settings.autoScroll || selectedEvent || calEvents.length === 0) return;
    const timer = setTimeout(() => {
      const card = document.getElementById('today-card');
      if (!card) return;
      card.scrollIntoView({ behavior: 'smooth', block: 'start' });
      setPendingTodayScroll(false);
    }, TODAY_SCROLL_DELAY_MS);
    return () => clearTimeout(timer);
  }, [pendingTodayScroll, calLoading, settings.autoScroll, selectedEvent, calEvents, activeTab]);

  // Week navigation waits while a visible fetch runs.
  const calLoadingRef = useRef(calLoading);
  calLoadingRef.current = calLoading;
  const viewRef = useRef(calendarView);
  viewRef.current = calendarView;
  const moveWeekStart = useCallback((date: Date) => {
    if (calLoadingRef.current) return;
    weekStartRef.current = date;
    setCurrentWeekStart(date);
  }, []);
  const changeWeek = useCallback(
    (n: number) => moveWeekStart(stepPeriod(weekStartRef.current, viewRef.current, n)),
    [moveWeekStart],
  );
  const goToday = useCallback(() => moveWeekStart(new Date()), [moveWeekStart]);
  const handleJumpToDate = useCallback(
    (event: ChangeEvent<HTMLInputElement>) => {
      const date = parseJumpDate(event.target.value);
      if (date) moveWeekStart(date);
    },
    [moveWeekStart],
  );

  const darkMode = settings.darkMode;
  const theme = makeTheme(darkMode);

  const renderActiveTab = () => {
    switch (activeTab) {
      case 'calendar':
        return (
          <CalendarTab
            isOfflineMode={isOfflineMode}
            calEvents={calEvents}
            calLoading={calLoading}
            currentWeekStart={currentWeekStart}
            selectedEvent={selectedEvent}
            setSelectedEvent={setSelectedEvent}
            tokenExists={tokenExists}
            AvailabilityManager={AvailabilityManager}
            sessionExpired={session.sessionExpired}
            calError={session.calError}
            fetchCalendar={session.fetchCalendar}
            endExpiredSession={session.endExpiredSession}
            changeWeek={changeWeek}
            goToday={goToday}
            handleJumpToDate={handleJumpToDate}
            loginToGoogle={session.loginToGoogle}
            authenticating={session.authenticating}
            getToday={() => getToday()}
            formatDateKey={formatDateKey}
            theme={theme}
            darkMode={darkMode}
            defaultReviewed={settings.defaultReviewed}
            defaultFONotes={settings.defaultFONotes}
            defaultProcessing={settings.defaultProcessing}
            autoScroll={settings.autoScroll}
            calendarView={calendarView}
            setCalendarView={setCalendarView}
            userName={session.userName}
          />
        );
      case 'generator':
        return (
          <GeneratorTab
            startDate={startDate}
            setStartDate={setStartDate}
            endDate={endDate}
            setEndDate={setEndDate}
            selectedPath={selectedPath}
            setSelectedPath={setSelectedPath}
            includeExtras={settings.includeExtras}
            autoAerials={settings.autoAerials}
            autoVideos={settings.autoVideos}
            store={store}
            tokenExists={tokenExists}
            endExpiredSession={session.endExpiredSession}
            theme={theme}
          />
        );
      case 'sorter':
        return (
          <SorterTab
            theme={theme}
            isMobile={isMobile}
            includeExtras={settings.includeExtras}
            autoAerials={settings.autoAerials}
            autoVideos={settings.autoVideos}
            numberVideosInOrder={settings.numberVideosInOrder}
            defaultExposure={exposureSetting(settings.defaultExposure)}
          />
        );
      case 'upload':
        return (
          <UploadTab
            theme={theme}
            darkMode={darkMode}
            conflictAction={settings.conflictAction}
            uploadSpeedLimit={settings.uploadSpeedLimit}
            downloadSpeedLimit={settings.downloadSpeedLimit}
          />
        );
      case 'stats':
        return <StatsTab theme={theme} isMobile={isMobile} tokenExists={tokenExists} onSessionExpired={session.endExpiredSession} />;
      case 'settings':
        return <SettingsTab {...settings} {...setters} store={store} theme={theme} />;
      default:
        return null;
    }
  };

  const { userName, authenticating, loginToGoogle, signOut } = session;
  const hasName = userName.first !== '' || userName.last !== '';
  const welcome = hasName ? `Welcome ${userName.first} ${userName.last}` : null;
  const rootStyle = {
    position: 'fixed',
    top: 0,
    right: 0,
    bottom: 0,
    left: 0,
    margin: 0,
    display: 'flex',
    fontFamily: 'sans-serif',
    background: theme.bg,
    color: theme.text,
    ...themeCssVariables(theme, darkMode),
  } as CSSProperties;
  const contentCard: CSSProperties = {
    flex: 1,
    minHeight: 0,
    overflow: 'auto',
    padding: '1rem',
    background: theme.cardBg,
    borderRadius: theme.radiusLg,
    boxShadow: theme.shadowCard,
  };
  const progressCard = <TransferProgressCard transfer={transfer} activeTab={activeTab} theme={theme} />;

  if (!isMobile) {
    return (
      <div className="app-root" data-layout="desktop" style={{ ...rootStyle, flexDirection: 'row' }}>
        <PagePrompts />
        <Sidebar activeTab={activeTab} onSelect={setActiveTab} theme={theme} />
        <div style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', padding: '1rem 1.5rem' }}>
          <header style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', marginBottom: '0.75rem' }}>
            <h1 style={{ margin: 0 }}>Quellstone</h1>
            {tokenExists ? (
              <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'flex-end', gap: 4 }}>
                <button type="button" onClick={() => void signOut()} style={{ display: 'flex', alignItems: 'center', gap: 6 }}>
                  <LogOut size={16} /> Logout
                </button>
                {welcome && <span style={{ fontSize: '0.85rem' }}>{welcome}</span>}
              </div>
            ) : (
              <button
                type="button"
                className="btn-action"
                disabled={authenticating}
                onClick={() => void loginToGoogle()}
                style={{ display: 'flex', alignItems: 'center', gap: 6, background: theme.accent }}
              >
                <LogIn size={16} /> {authenticating ? 'Authorizing...' : 'Sign in'}
              </button>
            )}
          </header>
          {progressCard}
          <main style={contentCard}>{renderActiveTab()}</main>
          <footer style={{ textAlign: 'right', fontSize: '0.8rem', color: theme.tabInactive, paddingTop: '0.5rem' }}>
            {`v${version}`}
          </footer>
        </div>
      </div>
    );
  }

  return (
    <div className="app-root" data-layout="mobile" style={{ ...rootStyle, flexDirection: 'column' }}>
      <PagePrompts />
      <header
        style={{
          display: 'flex',
          justifyContent: 'space-between',
          alignItems: 'center',
          padding: 'calc(env(safe-area-inset-top) + 0.5rem) 16px 0.5rem',
        }}
      >
        <div>
          <h1 style={{ margin: 0, fontSize: '1.3rem' }}>
            {'Quellstone '}
            <span style={{ fontSize: '0.7rem', fontWeight: 'normal', color: theme.tabInactive }}>{`v${version}`}</span>
          </h1>
          {welcome && <div style={{ fontSize: '0.8rem' }}>{welcome}</div>}
        </div>
        {tokenExists ? (
          <button
            type="button"
            onClick={() => void signOut()}
            style={{ background: 'transparent', border: `1px solid ${theme.borderColor}` }}
          >
            Logout
          </button>
        ) : (
          <button
            type="button"
            className="btn-action"
            disabled={authenticating}
            onClick={() => void loginToGoogle()}
            style={{ background: theme.accent }}
          >
            {authenticating ? '...' : 'Sign In'}
          </button>
        )}
      </header>
      <main style={{ ...contentCard, margin: '0 12px 0.5rem' }}>{renderActiveTab()}</main>
      <div style={{ margin: '0 12px' }}>{progressCard}</div>
      <BottomTabBar activeTab={activeTab} onSelect={setActiveTab} isOfflineMode={isOfflineMode} theme={theme} />
    </div>
  );
}
