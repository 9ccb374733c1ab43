// The calendar screen: the shoots of the shown day, week or month as one card
// per day, search, the side menu, and the modals drawn over the list.
import { type ChangeEvent, type ComponentType, useCallback, useEffect, useMemo, useState } from 'react';
import { ChevronLeft, ChevronRight, LoaderCircle, Menu, RefreshCw, Search } from 'lucide-react';
import type { CalendarView } from '../app/week';
import {
  autoFillNotes,
  parsePhotogNotes,
  savePhotogNotes,
  type CalendarEventSummary,
  type PhotogNotes,
} from '../booking/bookingText';
import { PriceSheetModal } from '../pricing/PriceSheetModal';
import type { Theme } from '../theme/theme';
import { DayCard } from './DayCard';
import { EventDetailsModal, type FirmPages } from './EventDetailsModal';
import { edgeSwipeOpens, EDGE_STRIP_PX, periodSwipeStep, useSwipe } from './gestures';
import { useCalendarSearch, useMobileLayout, useSafetyTiers, useTodayScroll } from './hooks';
import { CLIENT_DASHBOARD_KEY, EBUSINESS_CARD_KEY, ebusinessCardUrl, GALLERY_SEARCH_KEY } from './links';
import { MapsChooser } from './MapsChooser';
import { Z } from './modalStyles';
import { deploymentValue, invoke, openAppUrl, openUrl } from './native';
import { NotesEditor } from './NotesEditor';
import { periodDays, shootsByDate, VIEW_TITLES } from './period';
import { SafetyMatrixModal } from './SafetyMatrixModal';
import { SearchBox } from './SearchBox';
import { useTwoStepSheet } from './sheet';
import { buildShortcuts, shortcutTarget, type Shortcut } from './shortcuts';
import { SignInCard } from './SignInCard';
import {
  readStoredEditForm,
  readStoredEditing,
  readStoredMapPrompt,
  readStoredSelection,
  storeEditForm,
  storeEditing,
  storeMapPrompt,
  storeSelection,
} from './storage';
import { LoadError } from './LoadError';
import { ToolsMenu } from './ToolsMenu';
import type { CalendarLoadError } from '../session/calendarLoader';
import { useCardAnimations } from './useCardAnimations';

/** What the availability manager receives from this screen. */
export interface AvailabilityManagerProps {
  calEvents: readonly CalendarEventSummary[];
  calLoading: boolean;
  currentWeekStart: Date;
  calendarView: CalendarView;
  selectedEvent: CalendarEventSummary | null;
  setSelectedEvent(event: CalendarEventSummary | null): void;
  fetchCalendar(silent?: boolean): unknown;
  changeWeek(step: number): void;
  goToday(): void;
  handleJumpToDate(event: ChangeEvent<HTMLInputElement>): void;
  getToday(): string;
  formatDateKey(date: Date): string;
  theme: Theme;
  darkMode: boolean;
  tokenExists: boolean;
  sessionExpired: boolean;
  loginToGoogle(): unknown;
  autoScroll: boolean;
  onClose(): void;
  /** Signs out after a refused token renewal. */
  endExpiredSession?(): Promise<void>;
}

export interface CalendarTabProps {
  isOfflineMode: boolean;
  calEvents: readonly CalendarEventSummary[];
  calLoading: boolean;
  currentWeekStart: Date;
  selectedEvent: CalendarEventSummary | null;
  setSelectedEvent(event: CalendarEventSummary | null): void;
  tokenExists: boolean;
  sessionExpired: boolean;
  /** The last failed load, when it is still the newest word on the shown period. */
  calError?: CalendarLoadError | null;
  fetchCalendar(silent?: boolean): unknown;
  changeWeek(step: number): void;
  goToday(): void;
  handleJumpToDate(event: ChangeEvent<HTMLInputElement>): void;
  loginToGoogle(): unknown;
  authenticating: boolean;
  getToday(): string;
  formatDateKey(date: Date): string;
  theme: Theme;
  darkMode: boolean;
  defaultReviewed: string;
  defaultFONotes: string;
  defaultProcessing: string;
  autoScroll: boolean;
  calendarView: CalendarView;
  setCalendarView(view: CalendarView): void;
  userName: { first: string; last: string };
  /** The layout when the root has decided it; otherwise this screen detects it. */
  isMobile?: boolean;
  /** The availability manager, mounted by "Manage Availability". */
  AvailabilityManager?: ComponentType<AvailabilityManagerProps>;
  /** Signs out after a refused token renewal of the availability manager. */
  endExpiredSession?(): Promise<void>;
}

export function CalendarTab(props: CalendarTabProps) {
  const { theme, calEvents, calLoading, isOfflineMode, calendarView, currentWeekStart } = props;
  const isMobile = useMobileLayout(props.isMobile);

  // Selection, editor, form and maps prompt come back from local storage after a reload.
  const [selected, setSelected] = useState<CalendarEventSummary | null>(() => readStoredSelection() ?? props.selectedEvent);
  const [editing, setEditing] = useState(readStoredEditing);
  const [editForm, setEditForm] = useState<PhotogNotes>(readStoredEditForm);
  const [mapPrompt, setMapPrompt] = useState<string | null>(readStoredMapPrompt);
  const [saving, setSaving] = useState(false);
  const [availabilityOpen, setAvailabilityOpen] = useState(false);
  const [matrixOpen, setMatrixOpen] = useState(false);
  const [matrixDisclaimer, setMatrixDisclaimer] = useState(false);
  const [searchBarShown, setSearchBarShown] = useState(false);
  const [dropdownOpen, setDropdownOpen] = useState(false);
  const [priceSearch, setPriceSearch] = useState('');
  const [priceCategory, setPriceCategory] = useState('All');
  const menu = useTwoStepSheet();
  const priceSheet = useTwoStepSheet();
  const search = useCalendarSearch(calEvents);
  const safety = useSafetyTiers(calEvents, isOfflineMode, calLoading);
  const requestTodayScroll = useTodayScroll(calLoading);

  useEffect(() => storeEditing(editing), [editing]);
  useEffect(() => storeEditForm(editForm), [editForm]);
  useEffect(() => storeMapPrompt(mapPrompt), [mapPrompt]);

  const { setSelectedEvent } = props;
  const selectEvent = useCallback(
    (event: CalendarEventSummary | null) => {
      setSelected(event);
      setSelectedEvent(event);
      storeSelection(event);
    },
    [setSelectedEvent],
  );

  const openNotesEditor = useCallback(
    (event: CalendarEventSummary) => {
      setEditForm(parsePhotogNotes(event.description).data);
      setEditing(true);
      selectEvent(event);
    },
    [selectEvent],
  );

  const saveNotes = () => {
    if (!selected || saving) return;
    const event = selected;
    setSaving(true);
    savePhotogNotes(event, editForm, () => props.fetchCalendar(true), invoke)
      .then((description) => {
        setEditing(false);
        selectEvent({ ...event, description });
      })
      .catch((error) => {
        console.error('Failed to save notes:', error);
        window.alert('Failed to save notes. Please check console.');
      })
      .finally(() => setSaving(false));
  };

  const autoFill = () => {
    if (!selected) return;
    setEditForm(
      autoFillNotes(selected, editForm, {
        defaultReviewed: props.defaultReviewed,
        defaultFONotes: props.defaultFONotes,
        defaultProcessing: props.defaultProcessing,
      }),
    );
  };

  const goToday = () => {
    props.goToday();
    if (props.autoScroll) requestTodayScroll();
  };

  const firmPages: FirmPages = useMemo(
    () => ({ clientDashboard: deploymentValue(CLIENT_DASHBOARD_KEY), gallerySearch: deploymentValue(GALLERY_SEARCH_KEY) }),
    [],
  );
  const shortcuts = useMemo(() => buildShortcuts(deploymentValue), []);

  const openShortcut = (shortcut: Shortcut) => {
    menu.close();
    const { url, fallbackUrl } = shortcutTarget(shortcut, isMobile);
    openAppUrl(url, fallbackUrl).catch((error) => console.warn(`Could not open ${shortcut.name}:`, error));
  };
  const openEbusinessCard = () => {
    menu.close();
    openUrl(ebusinessCardUrl(deploymentValue(EBUSINESS_CARD_KEY), props.userName)).catch((error) =>
      console.error('Failed to open link:', error),
    );
  };

  const days = useMemo(() => periodDays(currentWeekStart, calendarView), [currentWeekStart, calendarView]);
  const dayKeys = useMemo(() => days.map((d) => props.formatDateKey(d)), [days, props.formatDateKey]);
  const byDate = useMemo(() => shootsByDate(calEvents), [calEvents]);
  const animations = useCardAnimations(calEvents, dayKeys);
  const today = props.getToday();

  const listSwipe = useSwipe((dx, dy) => {
    if (!isMobile || menu.mounted || calLoading) return;
    const step = periodSwipeStep(dx, dy);
    if (step !== 0) props.changeWeek(step);
  });
  const edgeSwipe = useSwipe((dx, dy) => {
    if (edgeSwipeOpens(dx, dy)) menu.open();
  });

  // While the manager is open a selection is its own: its actions dialog shows it.
  const detailsShown = selected !== null && !editing && !availabilityOpen;
  const navButton = { display: 'inline-flex', alignItems: 'center', justifyContent: 'center', padding: '5px 10px' };
  const searchBox = (
    <SearchBox
      text={search.text}
      results={search.results}
      searching={search.searching}
      open={dropdownOpen}
      setOpen={setDropdownOpen}
      onTextChange={search.setText}
      onSelect={selectEvent}
      theme={theme}
    />
  );

  return (
    <div style={{ position: 'relative', color: theme.text }}>
      <header style={{ display: 'flex', flexDirection: 'column', gap: 10, marginBottom: 12 }}>
        {isMobile && (
          <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
            <button type="button" title="Menu" aria-label="Menu" style={navButton} onClick={menu.open}>
              <Menu size={18} />
            </button>
            <h2 style={{ margin: 0, flex: 1, fontSize: '1.15rem' }}>{VIEW_TITLES[calendarView]}</h2>
            <button
              type="button"
              title="Search"
              aria-label="Search"
              aria-pressed={searchBarShown}
              disabled={calLoading}
              style={{ ...navButton, ...(searchBarShown ? { background: theme.accent, color: 'white' } : {}) }}
              onClick={() => setSearchBarShown(!searchBarShown)}
            >
              <Search size={18} />
            </button>
            <button
              type="button"
              title="Refresh"
              aria-label="Refresh"
              disabled={calLoading}
              style={navButton}
              onClick={() => void props.fetchCalendar(false)}
            >
              <RefreshCw size={18} />
            </button>
          </div>
        )}
        {isOfflineMode && (
          <div
            role="status"
            style={{ background: '#e74c3c', color: 'white', padding: '8px 12px', borderRadius: theme.radiusSm, fontWeight: 600 }}
          >
            ⚠️ Offline Mode: Bad Connection
          </div>
        )}
        <div style={{ display: 'flex', alignItems: 'center', gap: 8, flexWrap: 'wrap' }}>
          {!isMobile && (
            <button type="button" title="Menu" aria-label="Menu" style={navButton} onClick={menu.open}>
              <Menu size={18} />
            </button>
          )}
          <input
            type="date"
            title="Jump to date"
            aria-label="Jump to date"
            value={props.formatDateKey(currentWeekStart)}
            disabled={calLoading}
            onChange={props.handleJumpToDate}
          />
          <div style={{ display: 'inline-flex' }}>
            <button
              type="button"
              title="Previous"
              aria-label="Previous"
              disabled={calLoading}
              style={{ ...navButton, borderRadius: '16px 0 0 16px' }}
              onClick={() => props.changeWeek(-1)}
            >
              <ChevronLeft size={16} />
            </button>
            <button type="button" disabled={calLoading} style={{ ...navButton, borderRadius: 0 }} onClick={goToday}>
              Today
            </button>
            <button
              type="button"
              title="Next"
              aria-label="Next"
              disabled={calLoading}
              style={{ ...navButton, borderRadius: '0 16px 16px 0' }}
              onClick={() => props.changeWeek(1)}
            >
              <ChevronRight size={16} />
            </button>
          </div>
          {!isMobile && (
            <button
              type="button"
              title="Refresh"
              disabled={calLoading}
              style={{ ...navButton, gap: 6 }}
              onClick={() => void props.fetchCalendar(false)}
            >
              <RefreshCw size={14} /> Refresh
            </button>
          )}
          {!isMobile && searchBox}
        </div>
        {isMobile && searchBarShown && <div style={{ display: 'flex' }}>{searchBox}</div>}
      </header>

      {!props.tokenExists ? (
        <SignInCard
          sessionExpired={props.sessionExpired}
          authenticating={props.authenticating}
          loginToGoogle={props.loginToGoogle}
          theme={theme}
        />
      ) : (
        <>
          {calLoading && (
            <div
              role="status"
              style={{
                position: 'fixed',
                inset: 0,
                zIndex: Z.dropdown,
                display: 'flex',
                flexDirection: 'column',
                alignItems: 'center',
                justifyContent: 'center',
                gap: 10,
                background: props.darkMode ? 'rgba(30, 30, 30, 0.7)' : 'rgba(255, 255, 255, 0.7)',
                backdropFilter: 'blur(2px)',
                WebkitBackdropFilter: 'blur(2px)',
              }}
            >
              <LoaderCircle size={32} className="tab-spinner" color={theme.accent} />
              Loading schedule...
            </div>
          )}
          {props.calError?.kind === 'refresh' && (
            <LoadError error={props.calError} onRetry={() => void props.fetchCalendar(false)} theme={theme} />
          )}
          {props.calError?.kind === 'unloaded' && !calLoading ? (
            <LoadError error={props.calError} onRetry={() => void props.fetchCalendar(false)} theme={theme} />
          ) : (
            <div data-testid="day-list" style={{ opacity: calLoading ? 0.3 : 1 }} {...listSwipe}>
              {days.map((date, i) => {
                const dateKey = dayKeys[i] as string;
                return (
                  <DayCard
                    key={dateKey}
                    date={date}
                    dateKey={dateKey}
                    isToday={dateKey === today}
                    shoots={byDate.get(dateKey) ?? []}
                    theme={theme}
                    isMobile={isMobile}
                    isOfflineMode={isOfflineMode}
                    safety={safety}
                    animations={animations}
                    onSelect={selectEvent}
                    onOpenNotes={openNotesEditor}
                    onSafetyInfo={() => setMatrixOpen(true)}
                  />
                );
              })}
            </div>
          )}
        </>
      )}

      {isMobile && !menu.mounted && (
        <div
          data-testid="edge-strip"
          style={{ position: 'fixed', left: 0, top: 0, bottom: 0, width: EDGE_STRIP_PX, zIndex: Z.edgeStrip }}
          {...edgeSwipe}
        />
      )}

      {detailsShown && selected && (
        <EventDetailsModal
          key={selected.id}
          event={selected}
          isMobile={isMobile}
          isOfflineMode={isOfflineMode}
          theme={theme}
          firmPages={firmPages}
          onClosed={() => selectEvent(null)}
          openNotesEditor={openNotesEditor}
          setMapPrompt={setMapPrompt}
        />
      )}
      {editing && (
        <NotesEditor
          form={editForm}
          setForm={setEditForm}
          saving={saving}
          onCancel={() => setEditing(false)}
          onSave={saveNotes}
          onAutoFill={autoFill}
          isMobile={isMobile}
          theme={theme}
        />
      )}
      {mapPrompt && (
        <MapsChooser address={mapPrompt} onDone={() => setMapPrompt(null)} isMobile={isMobile} theme={theme} />
      )}
      <PriceSheetModal
        mounted={priceSheet.mounted}
        visible={priceSheet.visible}
        search={priceSearch}
        setSearch={setPriceSearch}
        category={priceCategory}
        setCategory={setPriceCategory}
        onClose={priceSheet.close}
        isMobile={isMobile}
        theme={theme}
      />
      {availabilityOpen && props.AvailabilityManager && (
        <props.AvailabilityManager
          calEvents={calEvents}
          calLoading={calLoading}
          currentWeekStart={currentWeekStart}
          calendarView={calendarView}
          selectedEvent={selected}
          setSelectedEvent={selectEvent}
          fetchCalendar={props.fetchCalendar}
          changeWeek={props.changeWeek}
          goToday={props.goToday}
          handleJumpToDate={props.handleJumpToDate}
          getToday={props.getToday}
          formatDateKey={props.formatDateKey}
          theme={theme}
          darkMode={props.darkMode}
          tokenExists={props.tokenExists}
          sessionExpired={props.sessionExpired}
          loginToGoogle={props.loginToGoogle}
          endExpiredSession={props.endExpiredSession}
          autoScroll={props.autoScroll}
          onClose={() => setAvailabilityOpen(false)}
        />
      )}
      {matrixOpen && (
        <SafetyMatrixModal
          showDisclaimer={matrixDisclaimer}
          setShowDisclaimer={setMatrixDisclaimer}
          onClose={() => {
            setMatrixOpen(false);
            setMatrixDisclaimer(false);
          }}
          theme={theme}
        />
      )}
      {menu.mounted && (
        <ToolsMenu
          visible={menu.visible}
          onClose={menu.close}
          theme={theme}
          isMobile={isMobile}
          isOfflineMode={isOfflineMode}
          calendarView={calendarView}
          onChooseView={(view) => {
            props.setCalendarView(view);
            goToday();
            menu.close();
          }}
          onPriceSheet={() => {
            menu.close();
            priceSheet.open();
          }}
          onManageAvailability={() => {
            menu.close();
            setAvailabilityOpen(true);
          }}
          onEbusinessCard={openEbusinessCard}
          shortcuts={shortcuts}
          onShortcut={openShortcut}
        />
      )}
    </div>
  );
}
