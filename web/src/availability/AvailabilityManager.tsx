import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { CalendarOff, ChevronLeft, ChevronRight, LoaderCircle, LogIn, Plus, RefreshCw, X } from 'lucide-react';
import { detectMobile } from '../app/tabs';
import type { CalendarEventSummary } from '../booking/bookingText';
import type { AvailabilityManagerProps } from '../calendar/CalendarTab';
import { periodSwipeStep, useSwipe } from '../calendar/gestures';
import { OVERLAY_CLASS, stopClick, Z } from '../calendar/modalStyles';
import { MONTH_SHORT_NAMES, periodDays, WEEKDAY_NAMES } from '../calendar/period';
import { SHEET_SHOW_DELAY_MS, SHEET_UNMOUNT_MS, useSwipeToClose, useTimer } from '../calendar/sheet';
import { useModalFocus } from '../components/useModalFocus';
import { callWithRenewal } from '../session/renewal';
import { deleteSlot, moveShoot, saveSlot, takeTimeOff, toggleSlot, type CalendarCall, type ChangeContext } from './actions';
import { askYesNo, invoke, osType } from './native';
import { RecurringChoiceModal, SlotActionsModal, SlotFormModal, TimeOffModal, buttonStyle, type ReschedulePanel } from './SlotDialogs';
import { groupEventsByDate, rescheduleTargets, slotKind, to24HourTime, type SlotForm } from './slots';

const TODAY_CARD_ID = 'today-card-availability';
const TODAY_LOOK_MS = 50;
const TODAY_LOOKS = 40;

function blankForm(today: string): SlotForm {
  return { type: 'Open', date: today, start: '09:00', end: '10:00', recurring: false, days: [] };
}

const closedPanel = (today: string): ReschedulePanel => ({ open: false, date: today, slotId: '', slots: [], slotsDate: null, loading: false });

/** The chosen slot, only while the list shown is the finished load of the shown date. */
function confirmableSlot(panel: ReschedulePanel): CalendarEventSummary | null {
  if (panel.loading || panel.slotsDate !== panel.date) return null;
  return panel.slots.find((slot) => slot.id === panel.slotId && slot.date === panel.date) ?? null;
}

function labelOf(event: CalendarEventSummary, mobileDark: boolean): { text: string; color: string } {
  const kind = slotKind(event);
  if (kind === 'unavailable') return { text: 'UNAVAILABLE', color: '#e74c3c' };
  if (kind === 'open') return { text: 'OPEN', color: '#27ae60' };
  return { text: event.summary.toUpperCase(), color: mobileDark ? '#555' : '#7f8c8d' };
}

export function AvailabilityManager(props: AvailabilityManagerProps) {
  const { theme, calLoading, selectedEvent, setSelectedEvent, getToday, formatDateKey } = props;
  const today = getToday();
  const [isMobile, setIsMobile] = useState(false);
  const [entered, setEntered] = useState(false);
  const [scrollPending, setScrollPending] = useState(false);
  const [busy, setBusy] = useState(false);
  const [reschedule, setReschedule] = useState<ReschedulePanel>(() => closedPanel(today));
  const [formOpen, setFormOpen] = useState(false);
  const [editing, setEditing] = useState<{ eventId: string; series: boolean } | null>(null);
  const [form, setForm] = useState<SlotForm>(() => blankForm(today));
  const [timeOff, setTimeOff] = useState({ open: false, start: today, end: today });
  const [recurringMode, setRecurringMode] = useState<'edit' | 'delete' | null>(null);
  const closeTimer = useTimer();
  const sheetRef = useRef<HTMLDivElement>(null);

  useEffect(() => setIsMobile(detectMobile(osType, navigator.userAgent, navigator.maxTouchPoints ?? 0)), []);
  useEffect(() => {
    const timer = setTimeout(() => setEntered(true), SHEET_SHOW_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);

  const close = useCallback(() => {
    setEntered(false);
    closeTimer.start(SHEET_UNMOUNT_MS, props.onClose);
  }, [closeTimer.start, props.onClose]);
  const sheetSwipe = useSwipeToClose({ enabled: isMobile, direction: 'down', onClose: props.onClose });
  useModalFocus(sheetRef, { onEscape: close });
  // The inner dialogs mount after the sheet has taken the keyboard, so that one
  // shown at once (a selection made on the calendar) is the one Escape closes first.
  const [sheetReady, setSheetReady] = useState(false);
  useEffect(() => setSheetReady(true), []);

  const clearSelection = useCallback(() => {
    setSelectedEvent(null);
    setReschedule((panel) => ({ ...panel, open: false }));
  }, [setSelectedEvent]);
  const actionsSwipe = useSwipeToClose({ enabled: isMobile, direction: 'down', onClose: clearSelection });
  useEffect(() => {
    if (selectedEvent) actionsSwipe.reset();
  }, [selectedEvent, actionsSwipe.reset]);

  // Every calendar command renews an expired token once; a refused renewal signs out.
  // The sign-out is read through a ref so that `call` never changes (the slot list's load depends on it).
  const signOut = useRef(props.endExpiredSession);
  signOut.current = props.endExpiredSession;
  const call = useCallback<CalendarCall>(
    (cmd, args) => callWithRenewal(() => invoke(cmd, args), { onRefused: () => signOut.current?.() }),
    [],
  );
  const context: ChangeContext = { call, reload: () => void props.fetchCalendar(false), clearSelection };
  const eventsByDate = useMemo(() => groupEventsByDate(props.calEvents), [props.calEvents]);
  const days = useMemo(() => periodDays(props.currentWeekStart, props.calendarView), [props.currentWeekStart, props.calendarView]);

  // Scroll to today's card once the period has loaded; give up after 40 looks.
  useEffect(() => {
    if (!scrollPending || calLoading) return;
    let looks = 0;
    const timer = setInterval(() => {
      const card = document.getElementById(TODAY_CARD_ID);
      looks++;
      if (card) card.scrollIntoView?.({ behavior: 'smooth', block: 'start' });
      if (card || looks >= TODAY_LOOKS) {
        clearInterval(timer);
        setScrollPending(false);
      }
    }, TODAY_LOOK_MS);
    return () => clearInterval(timer);
  }, [scrollPending, calLoading]);

  // Slots of the reschedule date; an answer for an older date or a closed panel is dropped.
  const rescheduleAsk = useRef(0);
  useEffect(() => {
    const ask = ++rescheduleAsk.current;
    if (!reschedule.open) return;
    const date = reschedule.date;
    // The previous day's list goes at once: none of its slots may be confirmed for this date.
    setReschedule((panel) => ({ ...panel, loading: true, slotId: '', slots: [], slotsDate: null }));
    void (async () => {
      let slots: CalendarEventSummary[] | null = null;
      try {
        const answer = await call<string>('fetch_calendar_json', { start: date, end: date });
        try {
          slots = rescheduleTargets(JSON.parse(answer) as CalendarEventSummary[], date);
        } catch (error) {
          console.error('Failed to parse slots', error);
        }
      } catch (error) {
        console.error('Failed to fetch slots', error);
      }
      if (ask !== rescheduleAsk.current) return;
      setReschedule((panel) => ({ ...panel, loading: false, slotId: '', slots: slots ?? [], slotsDate: slots ? date : null }));
    })();
  }, [reschedule.open, reschedule.date, call]);

  const run = async (change: () => Promise<unknown>) => {
    setBusy(true);
    try {
      await change();
    } finally {
      setBusy(false);
    }
  };

  const openSlotEditor = (series: boolean) => {
    if (!selectedEvent) return;
    setEditing({ eventId: selectedEvent.id, series });
    setForm({
      type: slotKind(selectedEvent) === 'unavailable' ? 'Unavailable' : 'Open',
      date: selectedEvent.date,
      start: to24HourTime(selectedEvent.time),
      end: to24HourTime(selectedEvent.endTime),
      recurring: series,
      days: [],
    });
    setFormOpen(true);
  };

  const isRecurring = (event: CalendarEventSummary) => (event.recurrence?.length ?? 0) > 0;

  const onEdit = () => {
    if (!selectedEvent) return;
    if (isRecurring(selectedEvent)) setRecurringMode('edit');
    else openSlotEditor(false);
  };

  const deleteAvailability = (series: boolean) => {
    if (!selectedEvent) return;
    const id = selectedEvent.id;
    void run(() => deleteSlot(id, series, context));
  };

  const onDelete = async () => {
    if (!selectedEvent) return;
    if (isRecurring(selectedEvent)) {
      setRecurringMode('delete');
      return;
    }
    const yes = await askYesNo(
      { message: 'Are you sure you want to delete this availability slot?', title: 'Confirm Delete', kind: 'warning' },
      'Delete',
      'Cancel',
    );
    if (yes) deleteAvailability(false);
  };

  const saveAvailability = async () => {
    try {
      const saved = await saveSlot(
        { form, editing, eventsByDate, referenceDay: props.currentWeekStart, formatDateKey },
        () => setBusy(true),
        context,
      );
      if (saved) {
        setFormOpen(false);
        setEditing(null);
      }
    } finally {
      setBusy(false);
    }
  };

  const requestTimeOff = async () => {
    try {
      await takeTimeOff(
        timeOff.start,
        timeOff.end,
        { begin: () => setBusy(true), close: () => setTimeOff((t) => ({ ...t, open: false })) },
        context,
      );
    } finally {
      setBusy(false);
    }
  };

  const chosenSlot = confirmableSlot(reschedule);

  const listSwipe = useSwipe((dx, dy) => {
    if (!isMobile || calLoading) return;
    const step = periodSwipeStep(dx, dy);
    if (step !== 0) props.changeWeek(step);
  });

  const navDisabled = calLoading;
  const addDisabled = calLoading || !props.tokenExists;
  const mobileDark = isMobile && props.darkMode;
  const sheetTransform = !entered || sheetSwipe.closing ? 'translateY(100%)' : `translateY(${sheetSwipe.offset}px)`;

  return (
    <div
      className={OVERLAY_CLASS}
      onClick={close}
      style={{
        position: 'fixed',
        inset: 0,
        zIndex: Z.availability,
        background: theme.modalOverlay,
        opacity: entered ? 1 : 0,
        transition: 'opacity 0.3s ease',
        display: 'flex',
        alignItems: 'flex-end',
        justifyContent: 'center',
      }}
    >
      <div
        ref={sheetRef}
        tabIndex={-1}
        role="dialog"
        aria-label="Manage Availability"
        onClick={stopClick}
        style={{
          width: '100%',
          maxWidth: 900,
          height: isMobile ? '100%' : '92%',
          display: 'flex',
          flexDirection: 'column',
          background: theme.bg,
          color: theme.text,
          borderRadius: isMobile ? 0 : `${theme.radiusLg} ${theme.radiusLg} 0 0`,
          transform: sheetTransform,
          transition: sheetSwipe.dragging ? 'none' : 'transform 0.3s ease',
        }}
      >
        <div {...sheetSwipe.handlers} style={{ padding: '14px 16px', borderBottom: `1px solid ${theme.borderColor}`, background: theme.footerBg, touchAction: 'none' }}>
          <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between' }}>
            <h2 style={{ margin: 0, fontSize: 20 }}> Manage Availability</h2>
            <button type="button" aria-label="Close" onClick={close} style={buttonStyle(theme, { padding: 6, border: 'none', background: 'transparent' })}>
              <X size={20} />
            </button>
          </div>
          <div style={{ display: 'flex', flexWrap: 'wrap', gap: 8, marginTop: 12 }}>
            <input
              type="date"
              title="Jump to specific week"
              value={formatDateKey(props.currentWeekStart)}
              onChange={props.handleJumpToDate}
              disabled={navDisabled}
              style={{ ...buttonStyle(theme), padding: '8px 10px' }}
            />
            <button type="button" title="Previous" disabled={navDisabled} onClick={() => props.changeWeek(-1)} style={buttonStyle(theme)}>
              <ChevronLeft size={18} />
            </button>
            <button
              type="button"
              disabled={navDisabled}
              onClick={() => {
                props.goToday();
                if (props.autoScroll) setScrollPending(true);
              }}
              style={buttonStyle(theme)}
            >
              Today
            </button>
            <button type="button" title="Next" disabled={navDisabled} onClick={() => props.changeWeek(1)} style={buttonStyle(theme)}>
              <ChevronRight size={18} />
            </button>
            <button type="button" title="Refresh" disabled={navDisabled} onClick={() => void props.fetchCalendar(false)} style={buttonStyle(theme)}>
              <RefreshCw size={16} />
              {!isMobile && ' Refresh'}
            </button>
            <button
              type="button"
              disabled={addDisabled}
              onClick={() => {
                setEditing(null);
                setForm(blankForm(today));
                setFormOpen(true);
              }}
              style={buttonStyle(theme, { background: theme.accent, color: '#fff', opacity: addDisabled ? 0.5 : 1 })}
            >
              <Plus size={16} /> Add
            </button>
            <button
              type="button"
              disabled={addDisabled}
              onClick={() => setTimeOff({ open: true, start: today, end: today })}
              style={buttonStyle(theme, { opacity: addDisabled ? 0.5 : 1 })}
            >
              <CalendarOff size={16} /> Time Off
            </button>
          </div>
        </div>
        <div {...listSwipe} style={{ flex: 1, overflowY: 'auto', padding: 16, position: 'relative' }}>
          {!props.tokenExists ? (
            <div style={{ textAlign: 'center', padding: 40 }}>
              <p>{props.sessionExpired ? '⚠️ Session Expired. Please sign in again.' : 'Please sign in with your Google Account to view your availability.'}</p>
              <button type="button" onClick={() => void props.loginToGoogle()} style={buttonStyle(theme, { background: theme.accent, color: '#fff' })}>
                <LogIn size={16} /> Sign In
              </button>
            </div>
          ) : (
            days.map((day) => {
              const key = formatDateKey(day);
              const isToday = key === today;
              const dayEvents = eventsByDate.get(key) ?? [];
              return (
                <div
                  key={key}
                  id={isToday ? TODAY_CARD_ID : undefined}
                  data-date-key={key}
                  style={{
                    marginBottom: 12,
                    padding: 12,
                    background: theme.cardBg,
                    border: `1px solid ${isToday ? theme.accent : theme.borderColor}`,
                    borderRadius: theme.radiusMd,
                  }}
                >
                  <div style={{ display: 'flex', alignItems: 'baseline', gap: 8, marginBottom: 8 }}>
                    <strong style={{ fontSize: 20 }}>{day.getDate()}</strong>
                    <span>{WEEKDAY_NAMES[day.getDay()]}</span>
                    <span style={{ opacity: 0.7 }}>{MONTH_SHORT_NAMES[day.getMonth()]}</span>
                    {isToday && (
                      <span style={{ marginLeft: 'auto', fontSize: 11, fontWeight: 'bold', color: '#fff', background: theme.accent, padding: '2px 8px', borderRadius: 10 }}>
                        TODAY
                      </span>
                    )}
                  </div>
                  {dayEvents.length === 0 ? (
                    <div style={{ opacity: 0.6 }}>No availability set</div>
                  ) : (
                    dayEvents.map((event) => {
                      const label = labelOf(event, mobileDark);
                      return (
                        <button
                          key={event.id}
                          type="button"
                          onClick={() => setSelectedEvent(event)}
                          style={buttonStyle(theme, { width: '100%', justifyContent: 'space-between', marginBottom: 6 })}
                        >
                          <span>{event.endTime ? `${event.time} - ${event.endTime}` : event.time}</span>
                          <span style={{ color: label.color, fontWeight: 'bold' }}>{label.text}</span>
                        </button>
                      );
                    })
                  )}
                </div>
              );
            })
          )}
          {calLoading && (
            <div style={{ position: 'absolute', inset: 0, display: 'flex', alignItems: 'center', justifyContent: 'center', gap: 8, background: theme.modalOverlay, color: '#fff' }}>
              <LoaderCircle size={24} className="tab-spinner" /> Loading availability...
            </div>
          )}
        </div>
      </div>
      <div onClick={stopClick}>
        {sheetReady && selectedEvent && (
          <SlotActionsModal
            theme={theme}
            event={selectedEvent}
            busy={busy}
            today={today}
            reschedule={reschedule}
            swipe={actionsSwipe}
            onClose={clearSelection}
            onDelete={() => void onDelete()}
            onEdit={onEdit}
            onToggle={() => void run(() => toggleSlot(selectedEvent, context))}
            canConfirm={chosenSlot !== null}
            onOpenReschedule={() => setReschedule({ ...closedPanel(today), open: true })}
            onRescheduleDate={(date) => setReschedule((panel) => ({ ...panel, date }))}
            onChooseSlot={(slotId) => setReschedule((panel) => ({ ...panel, slotId }))}
            onConfirmMove={() => {
              if (chosenSlot) void run(() => moveShoot(selectedEvent, chosenSlot.id, context));
            }}
            onCancelReschedule={() => setReschedule((panel) => ({ ...panel, open: false }))}
          />
        )}
        {recurringMode && (
          <RecurringChoiceModal
            theme={theme}
            mode={recurringMode}
            onClose={() => setRecurringMode(null)}
            onChoose={(series) => {
              setRecurringMode(null);
              if (recurringMode === 'edit') openSlotEditor(series);
              else deleteAvailability(series);
            }}
          />
        )}
        {formOpen && (
          <SlotFormModal theme={theme} form={form} editing={editing !== null} busy={busy} setForm={setForm} onSave={() => void saveAvailability()} onClose={() => setFormOpen(false)} />
        )}
        {timeOff.open && (
          <TimeOffModal
            theme={theme}
            start={timeOff.start}
            end={timeOff.end}
            busy={busy}
            setStart={(start) => setTimeOff((t) => ({ ...t, start }))}
            setEnd={(end) => setTimeOff((t) => ({ ...t, end }))}
            onConfirm={() => void requestTimeOff()}
            onClose={() => setTimeOff((t) => ({ ...t, open: false }))}
          />
        )}
      </div>
    </div>
  );
}
