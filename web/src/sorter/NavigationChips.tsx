// The chips at the top of the previewer: the pile, each non-empty group and
// the raw count; the chip of the group shown is outlined.
import type { Theme } from '../theme/theme';
import { UNSORTED } from './assetItem';
import { groupCounts, totalRaw } from './counts';
import { unsortedSequence } from './previewHandoff';
import type { StackActions } from './useStackActions';
import type { SorterWorkspace } from './useSorterWorkspace';

export function NavigationChips({ ws, actions, theme }: { ws: SorterWorkspace; actions: StackActions; theme: Theme }) {
  const unsorted = unsortedSequence(ws.folderItems).length;
  const raw = totalRaw(ws.sortedStacks);
  const current = ws.previewStack?.room_label;
  const chip = (active: boolean) => ({
    background: 'rgba(0, 0, 0, 0.55)',
    color: '#fff',
    border: active ? `2px solid ${theme.accent}` : '1px solid rgba(255, 255, 255, 0.25)',
    borderRadius: 999,
    padding: '3px 10px',
    cursor: 'pointer',
    fontSize: '0.8rem',
  });
  return (
    <nav aria-label="Groups" style={{ display: 'flex', flexWrap: 'wrap', gap: 6, justifyContent: 'center' }}>
      {unsorted > 0 && (
        <button type="button" style={chip(current === UNSORTED)} onClick={actions.openUnsorted}>
          {unsorted} Unsorted
        </button>
      )}
      {groupCounts(ws.sortedStacks).map(([group, count]) => (
        <button key={group} type="button" style={chip(current === group)} onClick={() => actions.jumpToGroup(group)}>
          {count} {group}
        </button>
      ))}
      {raw > 0 && <span style={{ ...chip(false), cursor: 'default' }}>{raw} Total Raw</span>}
    </nav>
  );
}
