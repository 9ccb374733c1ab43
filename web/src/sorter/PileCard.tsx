// One card of the unsorted pile: a folder to enter, or a video or bracket
// with its picture, selection, rename, delete and "Move to..." choice.
import { type CSSProperties, type MouseEvent, memo } from 'react';
import { Folder, Pencil, Play, Trash2 } from 'lucide-react';
import type { Theme } from '../theme/theme';
import { type AssetItem, IMAGE_GROUPS, VIDEO_GROUPS } from './assetItem';
import { MediaThumbnail } from './MediaThumbnail';

export interface PileCardProps {
  stack: AssetItem;
  isSelected: boolean;
  theme: Theme;
  videoPort: number | null;
  toggleSelection: (id: string) => void;
  setPreviewStack: (stack: AssetItem) => void;
  enterFolder: (path: string) => void;
  openRenameModal: (stack: AssetItem, event?: MouseEvent) => void;
  requestDelete: (stack: AssetItem, event?: MouseEvent) => void;
  moveStack: (id: string, group: string) => void;
}

const iconButton = (theme: Theme) => ({
  background: 'transparent',
  border: 'none',
  color: theme.tabInactive,
  cursor: 'pointer',
  padding: 2,
  display: 'inline-flex',
});

export const PileCard = memo(function PileCard(props: PileCardProps) {
  const { stack, theme, isSelected } = props;
  const isFolder = stack.asset_type === 'Folder';
  const actions = (
    <>
      <button type="button" title="Rename" aria-label={`Rename ${stack.name}`} style={iconButton(theme)} onClick={(e) => props.openRenameModal(stack, e)}>
        <Pencil size={14} />
      </button>
      <button type="button" title="Delete" aria-label={`Delete ${stack.name}`} style={iconButton(theme)} onClick={(e) => props.requestDelete(stack, e)}>
        <Trash2 size={14} />
      </button>
    </>
  );
  const card: CSSProperties = {
    background: theme.cardHover,
    border: isSelected ? `2px solid ${theme.accent}` : `1px solid ${theme.borderColor}`,
    borderRadius: theme.radiusSm,
    overflow: 'hidden',
    display: 'flex',
    flexDirection: 'column',
    // Cards far out of view skip layout and paint.
    contentVisibility: 'auto',
    containIntrinsicSize: 'auto 170px',
  };
  if (isFolder) {
    return (
      <div data-testid="pile-card" data-kind="Folder" style={card}>
        <button
          type="button"
          aria-label={`Open folder ${stack.name}`}
          onClick={() => props.enterFolder(stack.primary_path)}
          style={{ background: 'transparent', border: 'none', color: theme.accent, cursor: 'pointer', height: 110, display: 'flex', alignItems: 'center', justifyContent: 'center' }}
        >
          <Folder size={64} />
        </button>
        <div style={{ display: 'flex', alignItems: 'center', gap: 4, padding: '4px 6px' }}>
          <span title={stack.name} style={{ flex: 1, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>
            {stack.name}
          </span>
          {actions}
        </div>
      </div>
    );
  }
  const isVideo = stack.asset_type === 'Video';
  const groups = isVideo ? VIDEO_GROUPS : IMAGE_GROUPS;
  return (
    <div data-testid="pile-card" data-kind={stack.asset_type} style={card}>
      <div
        role="button"
        tabIndex={0}
        aria-label={`Preview ${stack.name}`}
        onClick={() => props.setPreviewStack(stack)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') props.setPreviewStack(stack);
        }}
        style={{ position: 'relative', height: 110, cursor: 'zoom-in' }}
      >
        <MediaThumbnail filePath={stack.primary_path} theme={theme} videoPort={isVideo ? props.videoPort : null} />
        {isVideo && (
          <Play size={28} color="#fff" style={{ position: 'absolute', left: '50%', top: '50%', transform: 'translate(-50%, -50%)', opacity: 0.85 }} />
        )}
        {!isVideo && (
          <span style={{ position: 'absolute', right: 6, top: 6, background: 'rgba(0,0,0,0.65)', color: '#fff', borderRadius: 6, padding: '1px 6px', fontSize: '0.75rem' }}>
            {stack.all_exposures.length}x
          </span>
        )}
      </div>
      <div style={{ display: 'flex', alignItems: 'center', gap: 4, padding: '4px 6px' }}>
        <input type="checkbox" aria-label={`Select ${stack.name}`} checked={isSelected} onChange={() => props.toggleSelection(stack.id)} />
        <span title={stack.name} style={{ flex: 1, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap', fontSize: '0.85rem' }}>
          {stack.name}
        </span>
        {actions}
      </div>
      <select
        aria-label={`Move ${stack.name} to`}
        value=""
        onChange={(e) => props.moveStack(stack.id, e.target.value)}
        style={{ margin: '0 6px 6px', background: theme.inputBg, color: theme.text, border: `1px solid ${theme.inputBorder}`, borderRadius: theme.radiusSm }}
      >
        <option value="" disabled>
          Move to...
        </option>
        {groups.map((g) => (
          <option key={g} value={g}>
            {g}
          </option>
        ))}
      </select>
    </div>
  );
});
