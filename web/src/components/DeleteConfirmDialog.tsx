import { TriangleAlert } from 'lucide-react';
import { useRef } from 'react';
import type { Theme } from '../theme/theme';
import { ModalBackdrop } from './ModalBackdrop';
import { useModalFocus } from './useModalFocus';

export interface DeleteConfirmDialogProps {
  isOpen: boolean;
  onClose: () => void;
  onConfirm: () => void;
  count: number;
  context: string;
  theme: Theme;
}

export function deleteHeading(count: number): string {
  return `Delete ${count} item${count > 1 ? 's' : ''}?`;
}

export function DeleteConfirmDialog(props: DeleteConfirmDialogProps) {
  if (!props.isOpen) return null;
  return <OpenDeleteDialog {...props} />;
}

function OpenDeleteDialog({ onClose, onConfirm, count, context, theme }: DeleteConfirmDialogProps) {
  const card = useRef<HTMLDivElement>(null);
  useModalFocus(card, { onEscape: onClose });
  return (
    <ModalBackdrop>
      <div
        ref={card}
        role="alertdialog"
        aria-modal="true"
        aria-label={deleteHeading(count)}
        tabIndex={-1}
        style={{
          width: 320,
          maxWidth: '90%',
          padding: 20,
          textAlign: 'center',
          background: theme.cardBg,
          color: theme.text,
          border: `1px solid ${theme.borderColor}`,
          borderRadius: theme.radiusMd,
          boxShadow: theme.shadowCard,
        }}
      >
        <TriangleAlert size={36} color="#ef4444" />
        <h3 style={{ margin: '8px 0' }}>{deleteHeading(count)}</h3>
        <p style={{ margin: '0 0 16px', fontSize: 14 }}>
          Permanently delete from <b>{context}</b>? This cannot be undone.
        </p>
        <div style={{ display: 'flex', gap: 8 }}>
          <button type="button" onClick={onClose} style={{ flex: 1 }}>
            Cancel
          </button>
          <button
            type="button"
            className="btn-action"
            onClick={() => {
              onConfirm();
              onClose();
            }}
            style={{ flex: 1, background: '#ef4444' }}
          >
            Delete
          </button>
        </div>
      </div>
    </ModalBackdrop>
  );
}
