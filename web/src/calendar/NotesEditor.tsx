// The photographer-notes editor: the fields the notes block carries, in sections.
import { type CSSProperties, type ReactNode, useRef } from 'react';
import { Camera, CircleCheck, MessageSquare, PenLine, Ruler, Save, Wrench, Zap } from 'lucide-react';
import type { PhotogNotes } from '../booking/bookingText';
import type { Theme } from '../theme/theme';
import { EDIT_NOTES_BLUE } from './EventDetailsModal';
import { backdropStyle, OVERLAY_CLASS, stopClick, Z } from './modalStyles';
import { SectionCard } from './SectionCard';
import { useModalFocus } from '../components/useModalFocus';

export const SAVE_GREEN = '#4caf50';
export const REVIEWED_CHOICES = ['Yes', 'No', 'No, refused'] as const;

type Key = keyof PhotogNotes;

const SHOOT_FIELDS: ReadonlyArray<[Key, string]> = [
  ['imagesShot', 'Images Shot:'],
  ['amenities', 'Amenities:'],
  ['aerialImages', 'Aerial Images:'],
  ['videoClips', 'Video Clips:'],
  ['totalRaw', 'Total Raw Files:'],
];

const ROOM_FIELDS: ReadonlyArray<[Key, string]> = [
  ['kitchen', 'Kitchen:'],
  ['livingRoom', 'Living Room:'],
  ['diningRoom', 'Dining Room:'],
  ['masterBedroom', 'Master Bedroom:'],
  ['masterBathroom', 'Master Bathroom:'],
  ['otherBedrooms', 'Other Bedrooms:'],
  ['utilityRoom', 'Utility Room:'],
];

export interface NotesEditorProps {
  form: PhotogNotes;
  setForm(form: PhotogNotes): void;
  saving: boolean;
  onCancel(): void;
  onSave(): void;
  onAutoFill(): void;
  isMobile: boolean;
  theme: Theme;
}

export function NotesEditor(props: NotesEditorProps) {
  const { form, setForm, saving, isMobile, theme } = props;
  const modalRoot = useRef<HTMLDivElement>(null);
  useModalFocus(modalRoot, { onEscape: saving ? undefined : props.onCancel });
  const set = (key: Key, value: string) => setForm({ ...form, [key]: value });
  const present = (keys: readonly Key[]) => keys.some((k) => form[k] !== null);
  const input: CSSProperties = {
    width: '100%',
    boxSizing: 'border-box',
    padding: '8px 10px',
    borderRadius: theme.radiusSm,
    border: `1px solid ${theme.inputBorder}`,
    background: theme.inputBg,
    color: theme.text,
    fontSize: isMobile ? 16 : 14,
  };
  const labelStyle: CSSProperties = { display: 'flex', flexDirection: 'column', gap: 4, fontSize: '0.85rem' };
  const field = (label: string, control: ReactNode) => (
    <label key={label} style={labelStyle}>
      {label}
      {control}
    </label>
  );
  const textInputs = (fields: ReadonlyArray<[Key, string]>) =>
    fields.map(([key, label]) =>
      form[key] === null
        ? null
        : field(label, <input type="text" value={form[key] ?? ''} style={input} onChange={(e) => set(key, e.target.value)} />),
    );
  const textArea = (key: Key, label: string, minHeight: number) =>
    form[key] === null ? null : (
      <textarea
        aria-label={label}
        value={form[key] ?? ''}
        style={{ ...input, minHeight, resize: 'vertical', fontFamily: 'inherit' }}
        onChange={(e) => set(key, e.target.value)}
      />
    );

  return (
    <div className={OVERLAY_CLASS} style={backdropStyle(Z.notes, 'rgba(0,0,0,0.8)', false)}>
      <div
        role="dialog"
        aria-label="Edit Notes"
        ref={modalRoot}
        tabIndex={-1}
        aria-modal="true"
        onClick={stopClick}
        style={{
          display: 'flex',
          flexDirection: 'column',
          background: theme.bg,
          color: theme.text,
          overflow: 'hidden',
          ...(isMobile
            ? { position: 'absolute', top: 0, bottom: 0, width: '100%', maxWidth: 550, paddingTop: 'env(safe-area-inset-top)' }
            : { width: '100%', maxWidth: 500, maxHeight: '90vh', borderRadius: theme.radiusLg, boxShadow: theme.shadowCard }),
        }}
      >
        <div
          style={{
            display: 'flex',
            alignItems: 'center',
            gap: 8,
            padding: '12px 16px',
            background: theme.footerBg,
            borderBottom: `1px solid ${theme.borderColor}`,
          }}
        >
          <PenLine size={18} aria-hidden />
          <h3 style={{ margin: 0, flex: 1 }}>Edit Notes</h3>
          <button
            type="button"
            className="btn-action"
            title="Auto Fill known fields"
            style={{ background: EDIT_NOTES_BLUE, display: 'inline-flex', alignItems: 'center', gap: 4 }}
            onClick={props.onAutoFill}
          >
            <Zap size={14} /> Auto Fill
          </button>
        </div>
        <div style={{ overflowY: 'auto', padding: 16, display: 'flex', flexDirection: 'column', gap: 12, flex: 1 }}>
          {present(SHOOT_FIELDS.map(([k]) => k)) && (
            <SectionCard icon={<Camera size={16} />} title="Shoot Details" theme={theme} isMobile={isMobile}>
              {textInputs(SHOOT_FIELDS)}
            </SectionCard>
          )}
          {present(['reviewed', 'completionTime']) && (
            <SectionCard icon={<CircleCheck size={16} />} title="Review" theme={theme} isMobile={isMobile}>
              {form.reviewed !== null &&
                field(
                  'Reviewed on site:',
                  <select value={form.reviewed} style={input} onChange={(e) => set('reviewed', e.target.value)}>
                    <option value="" disabled>
                      Select...
                    </option>
                    {REVIEWED_CHOICES.map((choice) => (
                      <option key={choice} value={choice}>
                        {choice}
                      </option>
                    ))}
                  </select>,
                )}
              {form.completionTime !== null &&
                field(
                  'Completion Time:',
                  <input
                    type="time"
                    value={form.completionTime}
                    style={input}
                    onChange={(e) => set('completionTime', e.target.value)}
                  />,
                )}
            </SectionCard>
          )}
          {form.foNotes !== null && (
            <SectionCard icon={<MessageSquare size={16} />} title="FO Notes" theme={theme} isMobile={isMobile}>
              {textArea('foNotes', 'FO Notes', isMobile ? 80 : 40)}
            </SectionCard>
          )}
          {present(ROOM_FIELDS.map(([k]) => k)) && (
            <SectionCard icon={<Ruler size={16} />} title="Home Measurement" theme={theme} isMobile={isMobile}>
              {textInputs(ROOM_FIELDS)}
            </SectionCard>
          )}
          {form.processingInstructions !== null && (
            <SectionCard icon={<Wrench size={16} />} title="Processing Instructions" theme={theme} isMobile={isMobile}>
              {textArea('processingInstructions', 'Processing Instructions', isMobile ? 100 : 80)}
            </SectionCard>
          )}
        </div>
        <div
          style={{
            display: 'flex',
            gap: 8,
            justifyContent: 'flex-end',
            padding: '12px 16px',
            borderTop: `1px solid ${theme.borderColor}`,
            background: theme.footerBg,
            ...(isMobile ? { paddingBottom: 'calc(env(safe-area-inset-bottom) + 12px)' } : {}),
          }}
        >
          <button
            type="button"
            disabled={saving}
            style={{ background: 'transparent', ...(isMobile ? { flex: 1 } : {}) }}
            onClick={props.onCancel}
          >
            Cancel
          </button>
          <button
            type="button"
            className="btn-action"
            disabled={saving}
            style={{
              background: SAVE_GREEN,
              display: 'inline-flex',
              alignItems: 'center',
              justifyContent: 'center',
              gap: 6,
              ...(isMobile ? { flex: 1 } : {}),
            }}
            onClick={props.onSave}
          >
            <Save size={14} /> {saving ? 'Saving...' : 'Save'}
          </button>
        </div>
      </div>
    </div>
  );
}
