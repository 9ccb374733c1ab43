// The manager's changes: each is one or more calendar commands, then a reload of the shown period.
import type { CalendarEventSummary } from '../booking/bookingText';
import { askYesNo, invoke, showMessage } from './native';
import { hasStartOverlap, planTimeOff, slotFormProblem, toggledStatus, type SlotForm } from './slots';

export interface ChangeContext {
  reload(): void;
  clearSelection(): void;
}

export async function toggleSlot(event: CalendarEventSummary, context: ChangeContext): Promise<void> {
  try {
    await invoke<null>('toggle_availability', { eventId: event.id, newStatus: toggledStatus(event) });
    context.clearSelection();
    context.reload();
  } catch (error) {
    alert(`Failed to update availability: ${String(error)}`);
  }
}

export async function moveShoot(work: CalendarEventSummary, targetId: string, context: ChangeContext): Promise<boolean> {
  try {
    await invoke<null>('swap_events', { workEventId: work.id, targetEventId: targetId });
    context.clearSelection();
    context.reload();
    return true;
  } catch (error) {
    alert(`Reschedule failed: ${String(error)}`);
    return false;
  }
}

export async function deleteSlot(eventId: string, deleteSeries: boolean, context: ChangeContext): Promise<void> {
  try {
    await invoke<null>('delete_event', { eventId, deleteSeries });
    context.clearSelection();
    context.reload();
  } catch (error) {
    await showMessage({ message: `Failed to delete event:\n${String(error)}`, title: 'Delete Failed', kind: 'error' });
  }
}

export interface SaveRequest {
  form: SlotForm;
  editing: { eventId: string; series: boolean } | null;
  eventsByDate: ReadonlyMap<string, readonly CalendarEventSummary[]>;
  referenceDay: Date;
  formatDateKey(date: Date): string;
}

/** Checks the form, asks about a nearby start, then (for an edit) deletes and creates. True when saved. */
export async function saveSlot(request: SaveRequest, begin: () => void, context: ChangeContext): Promise<boolean> {
  const { form, editing } = request;
  const problem = slotFormProblem(form);
  if (problem) {
    await showMessage(problem);
    return false;
  }
  if (hasStartOverlap(form, request.eventsByDate, request.referenceDay, request.formatDateKey, editing?.eventId ?? '')) {
    const go = await askYesNo(
      {
        message: 'There is already an event starting around this time on one of the selected days.\n\nContinue anyway?',
        title: 'Potential Overlap',
        kind: 'warning',
      },
      'Yes, Create',
      'Cancel',
    );
    if (!go) return false;
  }
  begin();
  try {
    if (editing) await invoke<null>('delete_event', { eventId: editing.eventId, deleteSeries: editing.series });
    await invoke<null>('create_availability_event', {
      summary: form.type,
      startTime: form.start,
      endTime: form.end,
      date: form.date,
      isRecurring: form.recurring,
      recurrenceDays: form.recurring ? form.days : [],
    });
    context.clearSelection();
    context.reload();
    return true;
  } catch (error) {
    await showMessage({ message: `Failed to save event:\n${String(error)}`, title: 'Error', kind: 'error' });
    return false;
  }
}

/** Marks the loaded open slots of a range unavailable, one after the other; `finish` closes and reloads. */
export async function takeTimeOff(
  events: readonly CalendarEventSummary[],
  start: string,
  end: string,
  begin: () => void,
  finish: () => void,
): Promise<boolean> {
  if (start > end) {
    await showMessage({ message: 'End date must be after start date.', title: 'Invalid Range', kind: 'error' });
    return false;
  }
  const plan = planTimeOff(events, start, end);
  if (plan.hasWork) {
    await showMessage({
      message: 'You have scheduled shoots in the time selected. Please inform the front office they need to be moved.',
      title: 'Scheduled Shoots Detected',
      kind: 'warning',
    });
    const go = await askYesNo(
      { message: 'Proceed with marking remaining OPEN slots as Unavailable?', title: 'Confirm Time Off', kind: 'warning' },
      'Yes, Proceed',
      'Cancel',
    );
    if (!go) return false;
  }
  if (plan.openSlots.length === 0) {
    await showMessage({ message: "No 'Open' slots found in the selected range to update.", title: 'Info', kind: 'info' });
    return false;
  }
  begin();
  try {
    for (const slot of plan.openSlots) {
      await invoke<null>('toggle_availability', { eventId: slot.id, newStatus: 'Unavailable' });
    }
  } catch (error) {
    await showMessage({ message: `Error updating slots: ${String(error)}`, title: 'Error', kind: 'error' });
    return false;
  }
  finish();
  await showMessage({
    message: `Successfully marked ${plan.openSlots.length} open slots as Unavailable.`,
    title: 'Success',
    kind: 'info',
  });
  return true;
}
