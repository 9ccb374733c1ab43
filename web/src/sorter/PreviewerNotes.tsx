// The processing notes beside the preview, bound to the workspace's notes of the target shoot.
import { Check, Copy, Save } from 'lucide-react';
import type { Theme } from '../theme/theme';
import type { ShootNotes } from './useShootNotes';

/** What the panel reads of the shoot link's notes. */
export type PreviewerNotesState = Pick<
  ShootNotes,
  'processingNotes' | 'editNotes' | 'hasDraft' | 'checkingNotes' | 'savingNotes' | 'notesSaved' | 'notesCopied' | 'copyNotes' | 'saveNotesToCalendar'
>;

export interface PreviewerNotesProps {
  theme: Theme;
  isMobile: boolean;
  /** The target shoot; the save button is offered only with one. */
  selectedShoot: string;
  notes: PreviewerNotesState;
}

export function PreviewerNotes({ theme, isMobile, selectedShoot, notes }: PreviewerNotesProps) {
  const iconButton = {
    display: 'flex',
    alignItems: 'center',
    gap: 4,
    padding: '6px 10px',
    borderRadius: theme.radiusMd,
    border: `1px solid ${theme.borderColor}`,
    background: theme.inputBg,
    color: theme.text,
    cursor: 'pointer',
  };
  return (
    <aside
      aria-label="Processing Notes"
      style={{
        width: isMobile ? '100%' : 320,
        flexShrink: 0,
        display: 'flex',
        flexDirection: 'column',
        gap: 10,
        padding: 16,
        background: theme.cardBg,
        border: `1px solid ${theme.borderColor}`,
        borderRadius: theme.radiusLg,
        boxShadow: theme.shadowCard,
        color: theme.text,
      }}
    >
      <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
        <h3 style={{ margin: 0, flex: 1, fontSize: 16 }}>Processing Notes</h3>
        {selectedShoot && (
          <button type="button" style={iconButton} disabled={notes.savingNotes} onClick={() => void notes.saveNotesToCalendar()}>
            {notes.savingNotes ? (
              'Saving...'
            ) : notes.notesSaved ? (
              <>
                <Check size={14} /> Saved!
              </>
            ) : (
              <>
                <Save size={14} /> Save
              </>
            )}
          </button>
        )}
        <button type="button" title="Copy Notes" style={iconButton} onClick={notes.copyNotes}>
          {notes.notesCopied ? <Check size={14} /> : <Copy size={14} />}
        </button>
      </div>
      <textarea
        aria-label="Processing notes"
        value={notes.processingNotes}
        onChange={(event) => notes.editNotes(event.currentTarget.value)}
        disabled={notes.checkingNotes}
        placeholder={notes.checkingNotes ? 'Checking calendar for existing notes...' : 'Type your processing request here...'}
        rows={10}
        style={{
          resize: 'vertical',
          padding: 10,
          background: theme.inputBg,
          border: `1px solid ${theme.inputBorder}`,
          borderRadius: theme.radiusMd,
          color: theme.text,
          font: 'inherit',
        }}
      />
      {notes.hasDraft && <em style={{ color: theme.tabInactive, fontSize: 12 }}>Unsaved Draft</em>}
    </aside>
  );
}
