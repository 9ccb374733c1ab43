// The sorted stacks, one column per group in group order; the video
// columns can be reordered.
import type { ReactNode } from 'react';
import { DndContext, KeyboardSensor, PointerSensor, closestCenter, useSensor, useSensors } from '@dnd-kit/core';
import { SortableContext, rectSortingStrategy, sortableKeyboardCoordinates } from '@dnd-kit/sortable';
import { RotateCcw } from 'lucide-react';
import type { Theme } from '../theme/theme';
import { GROUP_LABELS } from './assetItem';
import { groupCounts, totalRaw } from './counts';
import { buttonStyle, panelStyle } from './sorterStyles';
import { StackCard } from './StackCard';
import type { StackActions } from './useStackActions';
import type { SorterWorkspace } from './useSorterWorkspace';

const DRAGGABLE_GROUPS = new Set<string>(['Videos', 'Aerial Videos']);

export interface SortedPanelProps {
  ws: SorterWorkspace;
  actions: StackActions;
  theme: Theme;
  /** The " Notes" button of the shoot link. */
  notesButton?: ReactNode;
  /** The notes panel of the shoot link, shown above the columns. */
  notesPanel?: ReactNode;
}

export function SortedPanel({ ws, actions, theme, notesButton, notesPanel }: SortedPanelProps) {
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 5 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const sorted = ws.sortedStacks;
  const selected = new Set(ws.selectedIds);
  const raw = totalRaw(sorted);
  return (
    <section
      aria-label="Sorted"
      style={panelStyle(theme, ws.busy)}
    >
      <div style={{ display: 'flex', alignItems: 'center', flexWrap: 'wrap', gap: 10 }}>
        <h3 style={{ margin: 0 }}>Sorted</h3>
        <div data-testid="sorted-counts" style={{ display: 'flex', flexWrap: 'wrap', gap: 8, fontSize: '0.85rem', color: theme.tabInactive }}>
          {groupCounts(sorted).map(([group, count]) => (
            <span key={group}>
              {count} {group}
            </span>
          ))}
          {raw > 0 && <span>{raw} Total Raw</span>}
        </div>
        <div style={{ marginLeft: 'auto', display: 'flex', gap: 6 }}>
          {notesButton}
          {sorted.length > 0 && (
            <button type="button" style={buttonStyle(theme)} disabled={ws.busy || ws.committing} onClick={() => actions.setResetOpen(true)}>
              <RotateCcw size={14} /> Reset All
            </button>
          )}
        </div>
      </div>
      {notesPanel}
      <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={actions.handleDragEnd}>
        <div style={{ flex: 1, minHeight: 0, overflow: 'auto', display: 'flex', flexDirection: 'column', gap: 12, marginTop: 8 }}>
          {GROUP_LABELS.map((group) => {
            const members = sorted.filter((s) => s.room_label === group);
            if (members.length === 0) return null;
            const draggable = DRAGGABLE_GROUPS.has(group);
            return (
              <div key={group} role="group" aria-label={group} data-testid="sorted-column">
                <h4 style={{ margin: '0 0 6px', display: 'flex', gap: 8 }}>
                  {group}
                  <span style={{ color: theme.tabInactive, fontWeight: 'normal' }}>{members.length} items</span>
                </h4>
                <SortableContext items={members.map((s) => s.id)} strategy={rectSortingStrategy}>
                  <div style={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fill, minmax(220px, 1fr))', gap: 6 }}>
                    {members.map((stack) => (
                      <StackCard
                        key={stack.id}
                        stack={stack}
                        isSelected={selected.has(stack.id)}
                        toggleSelection={actions.toggleSelection}
                        setPreviewStack={actions.setPreviewStack}
                        openRenameModal={actions.openRenameModal}
                        moveStack={actions.moveStack}
                        theme={theme}
                        isDraggable={draggable}
                      />
                    ))}
                  </div>
                </SortableContext>
              </div>
            );
          })}
        </div>
      </DndContext>
    </section>
  );
}
