// The processing notes of the target shoot: the field (the previewer shows
// the same one) and the panel of the sorted column with save and copy.
import { Check, Copy, Save } from 'lucide-react';
import type { Theme } from '../theme/theme';
import { buttonStyle } from './sorterStyles';
import type { ShootNotes } from './useShootNotes';

export type NotesFieldState = Pick<ShootNotes, 'processingNotes' | 'hasDraft' | 'checkingNotes' | 'editNotes'>;

export function NotesField({ theme, notes }: { theme: Theme; notes: NotesFieldState }) {
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 4 }}>
      <textarea
        aria-label="Processing Notes"
        value={notes.processingNotes}
        readOnly={notes.checkingNotes}
        onChange={(event) => notes.editNotes(event.target.value)}
        placeholder={notes.checkingNotes ? 'Checking calendar for existing notes...' : 'Type your processing request here...'}
        rows={4}
        style={{
          width: '100%',
          boxSizing: 'border-box',
          resize: 'vertical',
          padding: 8,
          background: theme.inputBg,
          color: theme.text,
          border: `1px solid ${theme.inputBorder}`,
          borderRadius: theme.radiusSm,
          opacity: notes.checkingNotes ? 0.6 : 1,
        }}
      />
      {notes.hasDraft ? <span style={{ fontSize: 12, color: theme.statusWarning }}>Unsaved Draft</span> : null}
    </div>
  );
}

export function NotesPanel({ theme, notes, hasTargetShoot }: { theme: Theme; notes: ShootNotes; hasTargetShoot: boolean }) {
  const saveLabel = notes.savingNotes ? 'Saving...' : notes.notesSaved ? ' Saved!' : ' Save';
  return (
    <section aria-label="Processing Notes" style={{ padding: 12, borderRadius: 10, background: theme.cardHover, display: 'flex', flexDirection: 'column', gap: 8 }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 6 }}>
        <h4 style={{ margin: 0, flex: 1 }}>Processing Notes</h4>
        {hasTargetShoot ? (
          <button
            type="button"
            disabled={notes.savingNotes}
            onClick={() => void notes.saveNotesToCalendar()}
            style={buttonStyle(theme, 'accent')}
          >
            {notes.notesSaved ? <Check size={14} /> : <Save size={14} />}
            {saveLabel}
          </button>
        ) : null}
        <button type="button" title="Copy Notes" onClick={notes.copyNotes} style={buttonStyle(theme)}>
          {notes.notesCopied ? <Check size={14} /> : <Copy size={14} />}
        </button>
      </div>
      <NotesField theme={theme} notes={notes} />
    </section>
  );
}
