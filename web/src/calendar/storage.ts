// The calendar screen's state kept in local storage, so that an open details
// modal, notes editor or maps prompt comes back after the web view reloads.
import { emptyPhotogNotes, type CalendarEventSummary, type PhotogNotes } from '../booking/bookingText';
import { readJson, readText, writeText } from '../session/localStore';

export const SELECTED_EVENT_KEY = 'calendar_selected_event';
export const IS_EDITING_KEY = 'calendar_is_editing';
export const EDIT_FORM_KEY = 'calendar_edit_form';
export const MAP_PROMPT_KEY = 'calendar_map_prompt';

export function removeKey(key: string): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // Storage unavailable: nothing is kept anyway.
  }
}

/** The stored selection (a missing `tags` becomes []); text that does not parse removes the key. */
export function readStoredSelection(): CalendarEventSummary | null {
  const text = readText(SELECTED_EVENT_KEY);
  if (text === null) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    removeKey(SELECTED_EVENT_KEY);
    return null;
  }
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return null;
  const event = parsed as CalendarEventSummary;
  return Array.isArray(event.tags) ? event : { ...event, tags: [] };
}

export function storeSelection(event: CalendarEventSummary | null): void {
  if (event === null) removeKey(SELECTED_EVENT_KEY);
  else writeText(SELECTED_EVENT_KEY, JSON.stringify(event));
}

export function readStoredEditing(): boolean {
  return readText(IS_EDITING_KEY) === 'true';
}

export function storeEditing(editing: boolean): void {
  writeText(IS_EDITING_KEY, editing ? 'true' : 'false');
}

/** The stored edit form; each field a text or null, anything else its empty value. */
export function readStoredEditForm(): PhotogNotes {
  const form = emptyPhotogNotes();
  const stored = readJson(EDIT_FORM_KEY);
  if (!stored || typeof stored !== 'object' || Array.isArray(stored)) return form;
  for (const key of Object.keys(form) as Array<keyof PhotogNotes>) {
    const value = (stored as Record<string, unknown>)[key];
    if (typeof value === 'string' || value === null) form[key] = value;
  }
  return form;
}

export function storeEditForm(form: PhotogNotes): void {
  writeText(EDIT_FORM_KEY, JSON.stringify(form));
}

export function readStoredMapPrompt(): string | null {
  return readText(MAP_PROMPT_KEY) || null;
}

export function storeMapPrompt(address: string | null): void {
  if (address === null) removeKey(MAP_PROMPT_KEY);
  else writeText(MAP_PROMPT_KEY, address);
}
