// The manager's changes: each is one or more calendar commands, then a reload of the shown period.
import type { CalendarEventSummary } from '../booking/bookingText';
import { errorText } from '../session/tokenError';
import { askYesNo, showMessage } from './native';
import { hasStartOverlap, planTimeOff, slotFormProblem, timeOffRangeProblem, toggledStatus, type SlotForm } from './slots';

/** A calendar command sent through the session's token renewal. */
export type CalendarCall = <T>(cmd: string, args: Record<string, unknown>) => Promise<T>;

export interface ChangeContext {
  call: CalendarCall;
  reload(): void;
  clearSelection(): void;
}

export async function toggleSlot(event: CalendarEventSummary, context: ChangeContext): Promise<void> {
  try {
    await context.call<null>('toggle_availability', { eventId: event.id, newStatus: toggledStatus(event) });
    context.clearSelection();
    context.reload();
  } catch (error) {
    alert(`Failed to update availability: ${errorText(error)}`);
  }
}

export async function moveShoot(work: CalendarEventSummary, targetId: string, context: ChangeContext): Promise<boolean> {
  try {
    await context.call<null>('swap_events', { workEventId: work.id, targetEventId: targetId });
    context.clearSelection();
    context.reload();
    return true;
  } catch (error) {
    alert(`Reschedule failed: ${errorText(error)}`);
    return false;
  }
}

export async function deleteSlot(eventId: string, deleteSeries: boolean, context: ChangeContext): Promise<void> {
  try {
    await context.call<null>('delete_event', { eventId, deleteSeries });
    context.clearSelection();
    context.reload();
  } catch (error) {
    await showMessage({ message: `Failed to delete event:\n${errorText(error)}`, title: 'Delete Failed', kind: 'error' });
  }
}

export interface SaveRequest {
  form: SlotForm;
  editing: { eventId: string; series: boolean } | null;
  eventsByDate: ReadonlyMap<string, readonly CalendarEventSummary[]>;
  referenceDay: Date;
  formatDateKey(date: Date): string;
}

/**
 * Checks the form, asks about a nearby start, creates the slot and, for an
 * edit, only then removes the old one, so a failed create never loses it.
 * True once the new slot is saved (the form then closes).
 */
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
    await context.call<null>('create_availability_event', {
      summary: form.type,
      startTime: form.start,
      endTime: form.end,
      date: form.date,
      isRecurring: form.recurring,
      recurrenceDays: form.recurring ? form.days : [],
    });
  } catch (error) {
    await showMessage({ message: `Failed to save event:\n${errorText(error)}`, title: 'Error', kind: 'error' });
    return false;
  }
  if (editing) {
    try {
      await context.call<null>('delete_event', { eventId: editing.eventId, deleteSeries: editing.series });
    } catch (error) {
      await showMessage({
        message: `The new slot was saved, but the old one could not be removed:\n${errorText(error)}`,
        title: 'Error',
        kind: 'error',
      });
    }
  }
  context.clearSelection();
  context.reload();
  return true;
}

export interface TimeOffSteps {
  begin(): void;
  /** Closes the dialog; the reload is the context's. */
  close(): void;
}

/**
 * Marks the open slots of a range unavailable, one after the other. The range
 * is fetched first, so slots outside the shown period are closed too; once a
 * slot has changed the period is reloaded whatever the outcome.
 */
export async function takeTimeOff(start: string, end: string, steps: TimeOffSteps, context: ChangeContext): Promise<boolean> {
  const problem = timeOffRangeProblem(start, end);
  if (problem) {
    await showMessage(problem);
    return false;
  }
  steps.begin();
  let events: CalendarEventSummary[];
  try {
    const answer = await context.call<string>('fetch_calendar_json', { start, end });
    const parsed: unknown = JSON.parse(answer);
    if (!Array.isArray(parsed)) throw new Error('calendar answer is not a list of events');
    events = parsed as CalendarEventSummary[];
  } catch (error) {
    await showMessage({ message: `Error updating slots: ${errorText(error)}`, title: 'Error', kind: 'error' });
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
  try {
    for (const slot of plan.openSlots) {
      await context.call<null>('toggle_availability', { eventId: slot.id, newStatus: 'Unavailable' });
    }
  } catch (error) {
    // Slots already changed stay changed: the sheet must show them as they are now.
    context.reload();
    await showMessage({ message: `Error updating slots: ${errorText(error)}`, title: 'Error', kind: 'error' });
    return false;
  }
  steps.close();
  context.reload();
  await showMessage({
    message: `Successfully marked ${plan.openSlots.length} open slots as Unavailable.`,
    title: 'Success',
    kind: 'info',
  });
  return true;
}
