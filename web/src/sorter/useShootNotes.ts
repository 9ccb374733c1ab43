// The target shoot's link to its booking: the processing notes (the
// workspace holds and persists the text) with their per-shoot draft, the
// expected counts, and saving the notes into the booking text. The previewer
// binds to processingNotes, hasDraft, checkingNotes and editNotes as well.
import { useCallback, useEffect, useRef, useState } from 'react';
import { type CalendarEventSummary, readProcessingInstructions, writeProcessingInstructions } from '../booking/bookingText';
import { readText, removeText, writeText } from '../session/localStore';
import { fetchCalendarEvents } from './calendarRange';
import { findShootEvent, shootDay, shootTimePart } from './shootEvent';
import { invoke, writeClipboard } from './native';
import { aerialCountKey, baseCountKey, draftKey, expectedCounts, storedCount } from './shootKeys';

export const NOTES_SAVED_MS = 2500;
export const NOTES_COPIED_MS = 2000;

export interface ShootNotesInput {
  selectedDate: string;
  selectedShoot: string;
  hasToken: boolean;
  processingNotes: string;
  setProcessingNotes(text: string): void;
}

export interface ShootNotes {
  processingNotes: string;
  hasDraft: boolean;
  checkingNotes: boolean;
  notesPanelOpen: boolean;
  savingNotes: boolean;
  notesSaved: boolean;
  notesCopied: boolean;
  expectedImages: number | null;
  expectedAerials: number | null;
  setNotesPanelOpen(open: boolean): void;
  editNotes(text: string): void;
  saveNotesToCalendar(): Promise<void>;
  copyNotes(): void;
}

/** The booking of the target shoot, read from its day; null when the folder name has no time. */
async function shootBooking(date: string, shoot: string): Promise<CalendarEventSummary | null> {
  const day = shootDay(date);
  if (day === null) throw new Error(`Could not read the date of the folder ${date}.`);
  const events = await fetchCalendarEvents<CalendarEventSummary>(day, day);
  return findShootEvent(events, shoot);
}

function storeCount(key: string, count: number | null): void {
  if (count !== null) writeText(key, String(count));
  else removeText(key);
}

export function useShootNotes(input: ShootNotesInput): ShootNotes {
  const { selectedDate, selectedShoot, hasToken, processingNotes, setProcessingNotes } = input;
  const [hasDraft, setHasDraft] = useState(false);
  const [checkingNotes, setCheckingNotes] = useState(false);
  const [notesPanelOpen, setNotesPanelOpen] = useState(false);
  const [savingNotes, setSavingNotes] = useState(false);
  const [notesSaved, setNotesSaved] = useState(false);
  const [notesCopied, setNotesCopied] = useState(false);
  const [expectedImages, setExpectedImages] = useState<number | null>(null);
  const [expectedAerials, setExpectedAerials] = useState<number | null>(null);

  // The shoot a calendar read was started for must still be the target when it answers.
  const target = useRef({ date: selectedDate, shoot: selectedShoot });
  target.current = { date: selectedDate, shoot: selectedShoot };
  const timers = useRef<Array<ReturnType<typeof setTimeout>>>([]);
  useEffect(() => () => timers.current.forEach(clearTimeout), []);
  const flash = useCallback((set: (on: boolean) => void, ms: number) => {
    set(true);
    timers.current.push(setTimeout(() => set(false), ms));
  }, []);

  // A new target shoot starts with its own notes and counts.
  useEffect(() => {
    setNotesPanelOpen(false);
  }, [selectedDate, selectedShoot]);

  useEffect(() => {
    if (!selectedDate || !selectedShoot || !hasToken) {
      setProcessingNotes('');
      setNotesPanelOpen(false);
      setExpectedImages(null);
      setExpectedAerials(null);
      return;
    }
    const date = selectedDate;
    const shoot = selectedShoot;
    const stillTarget = () => target.current.date === date && target.current.shoot === shoot;
    const draft = readText(draftKey(date, shoot));
    setProcessingNotes(draft ?? '');
    setHasDraft(draft !== null);
    setCheckingNotes(draft === null);
    setExpectedImages(storedCount(readText(baseCountKey(date, shoot))));
    setExpectedAerials(storedCount(readText(aerialCountKey(date, shoot))));
    if (shootTimePart(shoot) === null) {
      setCheckingNotes(false);
      return;
    }
    void (async () => {
      try {
        const booking = await shootBooking(date, shoot);
        if (!stillTarget() || !booking?.description) return;
        const counts = expectedCounts(booking.description);
        setExpectedImages(counts.images);
        setExpectedAerials(counts.aerials);
        storeCount(baseCountKey(date, shoot), counts.images);
        storeCount(aerialCountKey(date, shoot), counts.aerials);
        if (draft === null) setProcessingNotes(readProcessingInstructions(booking.description));
      } catch (error) {
        console.error('Failed to fetch existing notes', error);
      } finally {
        if (stillTarget()) setCheckingNotes(false);
      }
    })();
  }, [selectedDate, selectedShoot, hasToken, setProcessingNotes]);

  const editNotes = useCallback(
    (text: string) => {
      setProcessingNotes(text);
      if (!selectedDate || !selectedShoot) return;
      if (text.trim() !== '') {
        writeText(draftKey(selectedDate, selectedShoot), text);
        setHasDraft(true);
      } else {
        removeText(draftKey(selectedDate, selectedShoot));
        setHasDraft(false);
      }
    },
    [selectedDate, selectedShoot, setProcessingNotes],
  );

  const saveNotesToCalendar = useCallback(async () => {
    if (!selectedDate || !selectedShoot) {
      alert('Please select a Target Shoot first.');
      return;
    }
    const date = selectedDate;
    const shoot = selectedShoot;
    setSavingNotes(true);
    try {
      const timePart = shootTimePart(shoot);
      if (timePart === null) throw new Error('Could not extract time from folder name.');
      const booking = await shootBooking(date, shoot);
      if (!booking) {
        alert(`Could not find a matching calendar event at ${timePart} on ${date}.`);
        return;
      }
      const newDescription = writeProcessingInstructions(booking.description ?? '', processingNotes.trim());
      await invoke('update_event_description', { eventId: booking.id, newDescription });
      removeText(draftKey(date, shoot));
      if (target.current.date === date && target.current.shoot === shoot) setHasDraft(false);
      flash(setNotesSaved, NOTES_SAVED_MS);
    } catch (error) {
      console.error('Failed to save notes to calendar:', error);
      alert(`Failed to save notes to calendar: ${String(error)}`);
    } finally {
      setSavingNotes(false);
    }
  }, [selectedDate, selectedShoot, processingNotes, flash]);

  const copyNotes = useCallback(() => {
    writeClipboard(processingNotes).then(
      () => flash(setNotesCopied, NOTES_COPIED_MS),
      (error) => console.error('Failed to copy notes:', error),
    );
  }, [processingNotes, flash]);

  return {
    processingNotes,
    hasDraft,
    checkingNotes,
    notesPanelOpen,
    savingNotes,
    notesSaved,
    notesCopied,
    expectedImages,
    expectedAerials,
    setNotesPanelOpen,
    editNotes,
    saveNotesToCalendar,
    copyNotes,
  };
}
