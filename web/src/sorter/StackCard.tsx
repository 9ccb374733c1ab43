// One sorted stack in its group's column; the video columns can be
// reordered by dragging the handle, with the pointer or the keyboard.
import { type MouseEvent, memo } from 'react';
import { useSortable } from '@dnd-kit/sortable';
import { GripVertical, Pencil, X } from 'lucide-react';
import type { Theme } from '../theme/theme';
import { type AssetItem, UNSORTED } from './assetItem';

export interface StackCardProps {
  stack: AssetItem;
  isSelected: boolean;
  toggleSelection: (id: string) => void;
  setPreviewStack: (stack: AssetItem) => void;
  openRenameModal: (stack: AssetItem, event?: MouseEvent) => void;
  moveStack: (id: string, group: string) => void;
  theme: Theme;
  isDraggable: boolean;
}

export const StackCard = memo(function StackCard(props: StackCardProps) {
  const { stack, theme, isSelected, isDraggable } = props;
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({
    id: stack.id,
    disabled: !isDraggable,
  });
  const plain = { background: 'transparent', border: 'none', color: theme.tabInactive, cursor: 'pointer', padding: 2, display: 'inline-flex' };
  return (
    <div
      ref={setNodeRef}
      data-testid="stack-card"
      data-stack-name={stack.name}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 6,
        padding: '5px 6px',
        background: isDragging ? theme.accent : theme.cardHover,
        opacity: isDragging ? 0.5 : 1,
        zIndex: isDragging ? 10 : undefined,
        position: 'relative',
        border: isSelected ? `2px solid ${theme.accent}` : `1px solid ${theme.borderColor}`,
        borderRadius: theme.radiusSm,
        transform: transform ? `translate3d(${transform.x}px, ${transform.y}px, 0)` : undefined,
        transition,
      }}
    >
      {isDraggable ? (
        <button
          type="button"
          ref={setActivatorNodeRef}
          aria-label={`Drag ${stack.name}`}
          style={{ ...plain, cursor: 'grab', touchAction: 'none' }}
          {...attributes}
          {...listeners}
        >
          <GripVertical size={14} />
        </button>
      ) : (
        <span style={{ width: 6 }} />
      )}
      <input type="checkbox" aria-label={`Select ${stack.name}`} checked={isSelected} onChange={() => props.toggleSelection(stack.id)} />
      <button
        type="button"
        title={stack.name}
        onClick={() => props.setPreviewStack(stack)}
        style={{ ...plain, color: theme.text, flex: 1, minWidth: 0, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap', display: 'block', textAlign: 'left' }}
      >
        {stack.name}
      </button>
      <button type="button" title="Rename" aria-label={`Rename ${stack.name}`} style={plain} onClick={(e) => props.openRenameModal(stack, e)}>
        <Pencil size={13} />
      </button>
      <button type="button" title="Remove" aria-label={`Remove ${stack.name}`} style={plain} onClick={() => props.moveStack(stack.id, UNSORTED)}>
        <X size={14} />
      </button>
    </div>
  );
});
