// The manager's inner dialogs: slot actions, the slot form, the recurring choice and time off.
import { type CSSProperties, type ReactNode, useRef } from 'react';
import { CalendarClock, CalendarOff, Edit2, LoaderCircle, Trash2, X } from 'lucide-react';
import type { CalendarEventSummary } from '../booking/bookingText';
import { backdropStyle, stopClick } from '../calendar/modalStyles';
import type { SwipeToClose } from '../calendar/sheet';
import { useModalFocus } from '../components/useModalFocus';
import type { Theme } from '../theme/theme';
import { slotKind, type SlotForm } from './slots';

const DIALOG_Z = 1400;
const DAY_LETTERS = ['S', 'M', 'T', 'W', 'T', 'F', 'S'];

export function buttonStyle(theme: Theme, extra: CSSProperties = {}): CSSProperties {
  return {
    display: 'inline-flex',
    alignItems: 'center',
    justifyContent: 'center',
    gap: 6,
    padding: '10px 14px',
    borderRadius: theme.radiusSm,
    border: `1px solid ${theme.borderColor}`,
    background: theme.inputBg,
    color: theme.text,
    cursor: 'pointer',
    ...extra,
  };
}

function inputStyle(theme: Theme): CSSProperties {
  return {
    width: '100%',
    boxSizing: 'border-box',
    padding: '8px 10px',
    background: theme.inputBg,
    border: `1px solid ${theme.inputBorder}`,
    borderRadius: theme.radiusSm,
    color: theme.text,
  };
}

function Dialog(props: {
  theme: Theme;
  title: ReactNode;
  onClose(): void;
  children: ReactNode;
  swipe?: SwipeToClose;
  label: string;
}) {
  const { theme, swipe } = props;
  const ref = useRef<HTMLDivElement>(null);
  useModalFocus(ref, { onEscape: props.onClose });
  return (
    <div style={{ ...backdropStyle(DIALOG_Z, theme.modalOverlay, false), padding: 16 }} onClick={props.onClose}>
      <div
        ref={ref}
        tabIndex={-1}
        role="dialog"
        aria-label={props.label}
        onClick={stopClick}
        style={{
          width: '100%',
          maxWidth: 420,
          background: theme.cardBg,
          color: theme.text,
          borderRadius: theme.radiusMd,
          border: `1px solid ${theme.borderColor}`,
          boxShadow: theme.shadowCard,
          transform: swipe?.closing ? 'translateY(100vh)' : swipe ? `translateY(${swipe.offset}px)` : undefined,
          transition: swipe?.dragging ? 'none' : 'transform 0.3s ease',
        }}
      >
        <div
          {...swipe?.handlers}
          style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', padding: '14px 16px', borderBottom: `1px solid ${theme.borderColor}` }}
        >
          <h3 style={{ margin: 0, display: 'flex', alignItems: 'center', gap: 8 }}>{props.title}</h3>
          <button type="button" aria-label="Close" onClick={props.onClose} style={buttonStyle(theme, { padding: 6, border: 'none', background: 'transparent' })}>
            <X size={18} />
          </button>
        </div>
        <div style={{ padding: 16, display: 'flex', flexDirection: 'column', gap: 12 }}>{props.children}</div>
      </div>
    </div>
  );
}

function timeRange(event: Pick<CalendarEventSummary, 'time' | 'endTime'>): string {
  return event.endTime ? `${event.time} - ${event.endTime}` : event.time;
}

export interface ReschedulePanel {
  open: boolean;
  date: string;
  slotId: string;
  slots: CalendarEventSummary[];
  /** The date the list was loaded for; null while loading or after a failed load. */
  slotsDate: string | null;
  loading: boolean;
}

export function SlotActionsModal(props: {
  theme: Theme;
  event: CalendarEventSummary;
  busy: boolean;
  today: string;
  reschedule: ReschedulePanel;
  /** A slot of the shown date is chosen and may be confirmed. */
  canConfirm: boolean;
  swipe: SwipeToClose;
  onClose(): void;
  onDelete(): void;
  onEdit(): void;
  onToggle(): void;
  onOpenReschedule(): void;
  onRescheduleDate(date: string): void;
  onChooseSlot(id: string): void;
  onConfirmMove(): void;
  onCancelReschedule(): void;
}) {
  const { theme, event, reschedule } = props;
  const kind = slotKind(event);
  return (
    <Dialog theme={theme} title={<><CalendarClock size={20} /> Manage Availability</>} onClose={props.onClose} swipe={props.swipe} label="Manage Availability">
      <div style={{ fontWeight: 'bold' }}>{event.summary}</div>
      <div style={{ opacity: 0.8 }}>{`${event.date} at ${timeRange(event)}`}</div>
      {props.busy ? (
        <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
          <LoaderCircle size={18} className="tab-spinner" /> Processing change...
        </div>
      ) : kind === 'work' ? (
        reschedule.open ? (
          <>
            <div>Select new date & slot:</div>
            <input type="date" aria-label="New date" min={props.today} value={reschedule.date} onChange={(e) => props.onRescheduleDate(e.target.value)} style={inputStyle(theme)} />
            <select aria-label="Slot" value={reschedule.slotId} onChange={(e) => props.onChooseSlot(e.target.value)} style={inputStyle(theme)}>
              <option value="">{reschedule.loading ? 'Loading slots...' : `-- Slots for ${reschedule.date} --`}</option>
              {!reschedule.loading && reschedule.slots.length === 0 && (
                <option value="none" disabled>
                  No open slots on this day
                </option>
              )}
              {reschedule.slots.map((slot) => (
                <option key={slot.id} value={slot.id}>{`${slot.time} - ${slot.summary}`}</option>
              ))}
            </select>
            <div style={{ display: 'flex', gap: 8 }}>
              <button type="button" disabled={!props.canConfirm} onClick={props.onConfirmMove} style={buttonStyle(theme, { flex: 1, background: theme.accent, color: '#fff', opacity: props.canConfirm ? 1 : 0.5 })}>
                Confirm Move
              </button>
              <button type="button" onClick={props.onCancelReschedule} style={buttonStyle(theme, { flex: 1 })}>
                Cancel
              </button>
            </div>
          </>
        ) : (
          <button type="button" onClick={props.onOpenReschedule} style={buttonStyle(theme, { background: theme.accent, color: '#fff' })}>
            <CalendarClock size={16} /> Reschedule Shoot
          </button>
        )
      ) : (
        <>
          <div style={{ display: 'flex', gap: 8 }}>
            <button type="button" aria-label="Delete" title="Delete" onClick={props.onDelete} style={buttonStyle(theme, { flex: 1, color: theme.statusDanger })}>
              <Trash2 size={18} />
            </button>
            <button type="button" aria-label="Edit" title="Edit" onClick={props.onEdit} style={buttonStyle(theme, { flex: 1 })}>
              <Edit2 size={18} />
            </button>
          </div>
          <button
            type="button"
            onClick={props.onToggle}
            style={buttonStyle(theme, { width: '100%', color: '#fff', background: kind === 'open' ? theme.statusDanger : theme.statusSafe })}
          >
            {kind === 'open' ? ' Mark as Unavailable' : ' Mark as Open'}
          </button>
        </>
      )}
    </Dialog>
  );
}

export function SlotFormModal(props: {
  theme: Theme;
  form: SlotForm;
  editing: boolean;
  busy: boolean;
  setForm(form: SlotForm): void;
  onSave(): void;
  onClose(): void;
}) {
  const { theme, form, setForm } = props;
  const label: CSSProperties = { display: 'flex', flexDirection: 'column', gap: 4 };
  const toggleDay = (day: number) =>
    setForm({ ...form, days: form.days.includes(day) ? form.days.filter((d) => d !== day) : [...form.days, day] });
  return (
    <Dialog theme={theme} title={<><CalendarClock size={20} />{props.editing ? 'Edit Availability' : 'Add Availability'}</>} onClose={props.onClose} label="Availability form">
      <div style={{ display: 'flex', gap: 16 }}>
        {(['Open', 'Unavailable'] as const).map((type) => (
          <label key={type}>
            <input type="radio" name="slot-type" checked={form.type === type} onChange={() => setForm({ ...form, type })} /> {type}
          </label>
        ))}
      </div>
      <label>
        <input type="checkbox" checked={form.recurring} onChange={(e) => setForm({ ...form, recurring: e.target.checked })} /> Repeat Weekly
      </label>
      <label style={label}>
        {form.recurring ? 'Start Date' : 'Date'}
        <input type="date" value={form.date} onChange={(e) => setForm({ ...form, date: e.target.value })} style={inputStyle(theme)} />
      </label>
      {form.recurring && (
        <div>
          <div style={{ marginBottom: 6 }}>Select Days</div>
          <div style={{ display: 'flex', gap: 6 }}>
            {DAY_LETTERS.map((letter, day) => (
              <button
                key={day}
                type="button"
                aria-pressed={form.days.includes(day)}
                onClick={() => toggleDay(day)}
                style={buttonStyle(theme, { flex: 1, padding: 8, background: form.days.includes(day) ? theme.accent : theme.inputBg, color: form.days.includes(day) ? '#fff' : theme.text })}
              >
                {letter}
              </button>
            ))}
          </div>
        </div>
      )}
      <div style={{ display: 'flex', gap: 12 }}>
        <label style={{ ...label, flex: 1 }}>
          Start Time
          <input type="time" value={form.start} onChange={(e) => setForm({ ...form, start: e.target.value })} style={inputStyle(theme)} />
        </label>
        <label style={{ ...label, flex: 1 }}>
          End Time
          <input type="time" value={form.end} onChange={(e) => setForm({ ...form, end: e.target.value })} style={inputStyle(theme)} />
        </label>
      </div>
      <div style={{ display: 'flex', gap: 8 }}>
        <button type="button" disabled={props.busy} onClick={props.onSave} style={buttonStyle(theme, { flex: 1, background: theme.accent, color: '#fff' })}>
          {props.busy ? 'Saving...' : props.editing ? 'Save Changes' : 'Create Event'}
        </button>
        <button type="button" onClick={props.onClose} style={buttonStyle(theme, { flex: 1 })}>
          Cancel
        </button>
      </div>
    </Dialog>
  );
}

export function RecurringChoiceModal(props: { theme: Theme; mode: 'edit' | 'delete'; onChoose(series: boolean): void; onClose(): void }) {
  const { theme, mode } = props;
  const title = `${mode === 'edit' ? 'Edit' : 'Delete'} Recurring Event`;
  return (
    <Dialog theme={theme} title={title} onClose={props.onClose} label={title}>
      <p style={{ margin: 0 }}>{`This is a recurring event. Do you want to ${mode} the entire series or just this instance?`}</p>
      <button type="button" onClick={() => props.onChoose(true)} style={buttonStyle(theme, { background: theme.accent, color: '#fff' })}>
        Entire Series
      </button>
      <button type="button" onClick={() => props.onChoose(false)} style={buttonStyle(theme)}>
        Just This Instance
      </button>
      <button type="button" onClick={props.onClose} style={buttonStyle(theme)}>
        Cancel
      </button>
    </Dialog>
  );
}

export function TimeOffModal(props: {
  theme: Theme;
  start: string;
  end: string;
  busy: boolean;
  setStart(date: string): void;
  setEnd(date: string): void;
  onConfirm(): void;
  onClose(): void;
}) {
  const { theme } = props;
  return (
    <Dialog theme={theme} title={<><CalendarOff size={20} /> Request Time Off</>} onClose={props.onClose} label="Request Time Off">
      <p style={{ margin: 0, opacity: 0.8 }}>
        Select range to mark as Unavailable. This will update "Open" slots but will NOT overwrite existing shoots.
      </p>
      <label style={{ display: 'flex', flexDirection: 'column', gap: 4 }}>
        Start Date
        <input type="date" value={props.start} onChange={(e) => props.setStart(e.target.value)} style={inputStyle(theme)} />
      </label>
      <label style={{ display: 'flex', flexDirection: 'column', gap: 4 }}>
        End Date
        <input type="date" value={props.end} onChange={(e) => props.setEnd(e.target.value)} style={inputStyle(theme)} />
      </label>
      {props.busy ? (
        <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
          <LoaderCircle size={18} className="tab-spinner" />
          <div>
            <div>Processing...</div>
            <div style={{ opacity: 0.7 }}>This can take some time.</div>
          </div>
        </div>
      ) : (
        <div style={{ display: 'flex', gap: 8 }}>
          <button type="button" onClick={props.onConfirm} style={buttonStyle(theme, { flex: 1, background: theme.statusDanger, color: '#fff' })}>
            <CalendarOff size={16} /> Confirm Time Off
          </button>
          <button type="button" onClick={props.onClose} style={buttonStyle(theme, { flex: 1 })}>
            Cancel
          </button>
        </div>
      )}
    </Dialog>
  );
}
