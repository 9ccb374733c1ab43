// The dialogs of the stack actions: rename, delete chosen exposures, reset.
import { AlertTriangle, Pencil, RotateCcw, Trash2 } from 'lucide-react';
import type { Theme } from '../theme/theme';
import { fileName } from './assetItem';
import { SorterModal } from './SorterModal';
import { buttonStyle } from './sorterStyles';
import type { DeleteExposuresState, RenameDialogState } from './useStackActions';

const fieldStyle = (theme: Theme) => ({
  width: '100%',
  boxSizing: 'border-box' as const,
  padding: '6px 8px',
  background: theme.inputBg,
  color: theme.text,
  border: `1px solid ${theme.inputBorder}`,
  borderRadius: theme.radiusSm,
});

const footer = { display: 'flex', justifyContent: 'flex-end', gap: 8, marginTop: 16 };

export function RenameDialog(props: {
  dialog: RenameDialogState;
  theme: Theme;
  busy: boolean;
  onChange: (fields: string[]) => void;
  onSave: () => void;
  onClose: () => void;
}) {
  const { dialog, theme, onChange, onSave, onClose } = props;
  const bracket = dialog.stack.asset_type === 'Bracket';
  const setField = (index: number, value: string) => onChange(dialog.fields.map((f, i) => (i === index ? value : f)));
  return (
    <SorterModal title={<><Pencil size={18} />Rename Asset</>} label="Rename Asset" theme={theme} onClose={onClose}>
      <p style={{ color: theme.tabInactive }}>
        {bracket ? 'Enter a new name for each exposure in this bracket.' : 'Enter a new name for this file.'}
      </p>
      {bracket ? (
        dialog.stack.all_exposures.map((path, i) => (
          <label key={path} style={{ display: 'block', marginBottom: 10, fontSize: '0.85rem' }}>
            {fileName(path)}
            <input style={fieldStyle(theme)} value={dialog.fields[i]} onChange={(e) => setField(i, e.target.value)} />
          </label>
        ))
      ) : (
        <input
          aria-label="New name"
          autoFocus
          style={fieldStyle(theme)}
          value={dialog.fields[0]}
          onChange={(e) => setField(0, e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') onSave();
          }}
        />
      )}
      <div style={footer}>
        <button type="button" style={buttonStyle(theme)} onClick={onClose}>
          Cancel
        </button>
        <button type="button" style={buttonStyle(theme, 'accent')} disabled={props.busy} onClick={onSave}>
          Save
        </button>
      </div>
    </SorterModal>
  );
}

export function DeleteExposuresDialog(props: {
  dialog: DeleteExposuresState;
  theme: Theme;
  busy: boolean;
  onChange: (chosen: string[]) => void;
  onDelete: () => void;
  onClose: () => void;
}) {
  const { dialog, theme, onChange } = props;
  const all = dialog.stack.all_exposures;
  const toggle = (path: string) =>
    onChange(dialog.chosen.includes(path) ? dialog.chosen.filter((p) => p !== path) : all.filter((p) => p === path || dialog.chosen.includes(p)));
  const count = dialog.chosen.length === all.length ? 'All' : String(dialog.chosen.length);
  return (
    <SorterModal title={<><Trash2 size={18} />Delete Exposures</>} label="Delete Exposures" theme={theme} onClose={props.onClose}>
      <p style={{ color: theme.tabInactive }}>Select which exposures you want to permanently delete.</p>
      <div style={{ display: 'flex', flexDirection: 'column', gap: 6 }}>
        {all.map((path) => (
          <label key={path} style={{ display: 'flex', gap: 8, alignItems: 'center' }}>
            <input type="checkbox" checked={dialog.chosen.includes(path)} onChange={() => toggle(path)} />
            {fileName(path)}
          </label>
        ))}
      </div>
      <div style={footer}>
        <button type="button" style={buttonStyle(theme)} onClick={props.onClose}>
          Cancel
        </button>
        <button
          type="button"
          style={buttonStyle(theme, 'danger')}
          disabled={dialog.chosen.length === 0 || props.busy}
          onClick={props.onDelete}
        >
          <Trash2 size={14} /> Delete {count} Selected
        </button>
      </div>
    </SorterModal>
  );
}

export function ResetDialog(props: { theme: Theme; onReset: () => void; onClose: () => void }) {
  const { theme } = props;
  return (
    <SorterModal title={<><AlertTriangle size={18} color={theme.statusWarning} /> Confirm Reset</>} label="Confirm Reset" theme={theme} onClose={props.onClose}>
      <p>Are you sure you want to reset all sorted items? They will be moved back to the Unsorted pile.</p>
      <div style={footer}>
        <button type="button" style={buttonStyle(theme)} onClick={props.onClose}>
          Cancel
        </button>
        <button type="button" style={buttonStyle(theme, 'danger')} onClick={props.onReset}>
          <RotateCcw size={14} />
          Yes, Reset
        </button>
      </div>
    </SorterModal>
  );
}
