// The pile of stacks of the folder shown that are not in a group yet.
import { useEffect, useRef } from 'react';
import { ArrowLeft, FolderOpen, Download } from 'lucide-react';
import type { Theme } from '../theme/theme';
import { UNSORTED } from './assetItem';
import { pileSummary } from './counts';
import { PileCard } from './PileCard';
import { useProgressiveCount } from './useProgressiveCount';
import { buttonStyle, panelStyle } from './sorterStyles';
import type { StackActions } from './useStackActions';
import type { SorterWorkspace } from './useSorterWorkspace';

export interface UnsortedPileProps {
  ws: SorterWorkspace;
  actions: StackActions;
  theme: Theme;
  /** Opens the media import panel; the button is left out without it. */
  onImportMedia?: () => void;
}

export function UnsortedPile({ ws, actions, theme, onImportMedia }: UnsortedPileProps) {
  const list = useRef<HTMLDivElement>(null);
  const pile = ws.folderItems.filter((s) => s.room_label === UNSORTED);
  const selectable = pile.filter((s) => s.asset_type !== 'Folder');
  const selected = new Set(ws.selectedIds);
  const allSelected = selectable.length > 0 && selectable.every((s) => selected.has(s.id));
  const crumbs = ws.crumbs;
  const drawn = useProgressiveCount(pile.length, ws.currentPath);

  useEffect(() => {
    if (list.current) list.current.scrollTop = 0;
  }, [ws.currentPath]);

  return (
    <section
      aria-label="Unsorted"
      style={panelStyle(theme, ws.busy)}
    >
      <div style={{ display: 'flex', alignItems: 'center', flexWrap: 'wrap', gap: 10 }}>
        {selectable.length > 0 && (
          <input type="checkbox" title="Select all media" aria-label="Select all media" checked={allSelected} onChange={actions.selectAllUnsorted} />
        )}
        <h3 style={{ margin: 0 }}>Unsorted</h3>
        <span data-testid="pile-summary" style={{ color: theme.tabInactive, fontSize: '0.85rem' }}>
          {pileSummary(ws.folderItems).join(' · ')}
        </span>
        <div style={{ marginLeft: 'auto', display: 'flex', gap: 6 }}>
          {onImportMedia && (
            <button type="button" style={buttonStyle(theme)} disabled={ws.busy} onClick={onImportMedia}>
              <Download size={14} /> Import Media
            </button>
          )}
          <button type="button" style={buttonStyle(theme)} disabled={ws.busy} onClick={() => void ws.selectSource()}>
            <FolderOpen size={14} /> Select Source
          </button>
        </div>
      </div>
      {ws.busy && <div style={{ color: theme.accent, fontSize: '0.85rem', marginTop: 4 }}>Syncing...</div>}
      {crumbs.length > 0 && (
        <nav aria-label="Folder path" style={{ display: 'flex', alignItems: 'center', flexWrap: 'wrap', gap: 4, margin: '8px 0', fontSize: '0.85rem' }}>
          {crumbs.length > 1 && (
            <button type="button" style={{ ...buttonStyle(theme), padding: '2px 8px' }} onClick={() => ws.enterFolder(crumbs[crumbs.length - 2].path)}>
              <ArrowLeft size={12} /> Back
            </button>
          )}
          {crumbs.map((crumb, i) => (
            <span key={crumb.path} style={{ display: 'inline-flex', gap: 4 }}>
              {i > 0 && <span style={{ color: theme.tabInactive }}>/</span>}
              <button
                type="button"
                onClick={() => ws.enterFolder(crumb.path)}
                style={{ background: 'transparent', border: 'none', color: i === crumbs.length - 1 ? theme.text : theme.accent, cursor: 'pointer', padding: 0 }}
              >
                {crumb.name}
              </button>
            </span>
          ))}
        </nav>
      )}
      <div
        ref={list}
        data-testid="pile-cards"
        style={{ flex: 1, minHeight: 0, overflow: 'auto', display: 'grid', gridTemplateColumns: 'repeat(auto-fill, minmax(160px, 1fr))', gridAutoRows: 'max-content', gap: 8, alignContent: 'start' }}
      >
        {pile.slice(0, drawn).map((stack) => (
          <PileCard
            key={stack.id}
            stack={stack}
            isSelected={selected.has(stack.id)}
            theme={theme}
            videoPort={ws.videoPort}
            toggleSelection={actions.toggleSelection}
            setPreviewStack={actions.setPreviewStack}
            enterFolder={ws.enterFolder}
            openRenameModal={actions.openRenameModal}
            requestDelete={actions.requestDelete}
            moveStack={actions.moveStack}
          />
        ))}
      </div>
    </section>
  );
}
