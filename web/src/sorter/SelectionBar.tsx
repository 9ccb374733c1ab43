// The bar over the panels while stacks are selected: move them all at once.
import type { Theme } from '../theme/theme';
import { UNSORTED } from './assetItem';
import { moveToOffer } from './moves';
import { buttonStyle } from './sorterStyles';
import type { StackActions } from './useStackActions';
import type { SorterWorkspace } from './useSorterWorkspace';

export function SelectionBar({ ws, actions, theme }: { ws: SorterWorkspace; actions: StackActions; theme: Theme }) {
  if (ws.selectedIds.length === 0) return null;
  const offer = moveToOffer(ws, ws.selectedIds);
  return (
    <div
      role="toolbar"
      aria-label="Selection"
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 10,
        padding: '6px 12px',
        background: theme.cardBg,
        border: `1px solid ${theme.accent}`,
        borderRadius: theme.radiusMd,
        opacity: ws.busy ? 0.6 : 1,
        pointerEvents: ws.busy ? 'none' : 'auto',
      }}
    >
      <strong>{ws.selectedIds.length} item(s) selected</strong>
      <label style={{ display: 'flex', alignItems: 'center', gap: 6 }}>
        Move to:
        <select
          aria-label="Move selected to"
          value=""
          onChange={(e) => actions.moveSelected(e.target.value)}
          style={{ background: theme.inputBg, color: theme.text, border: `1px solid ${theme.inputBorder}`, borderRadius: theme.radiusSm, padding: '3px 6px' }}
        >
          <option value="" disabled>
            Select group...
          </option>
          <option value={UNSORTED}>Unsorted (Remove)</option>
          {offer.map((g) => (
            <option key={g} value={g}>
              {g}
            </option>
          ))}
        </select>
      </label>
      <button type="button" style={buttonStyle(theme)} onClick={() => ws.setSelectedIds([])}>
        Cancel
      </button>
    </div>
  );
}
