// The frame of the sorter's dialogs: a full-window overlay whose outside
// click closes, a card that holds the keyboard while it is open.
import { type CSSProperties, type ReactNode, useRef } from 'react';
import { X } from 'lucide-react';
import { useModalFocus } from '../components/useModalFocus';
import type { Theme } from '../theme/theme';
import { buttonStyle } from './sorterStyles';

export interface SorterModalProps {
  title: ReactNode;
  label: string;
  theme: Theme;
  onClose: () => void;
  width?: number;
  /** A close button at the top right. */
  closeButton?: boolean;
  children: ReactNode;
}

export function SorterModal({ title, label, theme, onClose, width = 440, closeButton = false, children }: SorterModalProps) {
  const root = useRef<HTMLDivElement>(null);
  useModalFocus(root, { onEscape: onClose });
  const overlay: CSSProperties = {
    position: 'fixed',
    inset: 0,
    background: theme.modalOverlay,
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    zIndex: 2000,
  };
  const card: CSSProperties = {
    width,
    maxWidth: '92vw',
    maxHeight: '85vh',
    overflow: 'auto',
    background: theme.cardBg,
    color: theme.text,
    border: `1px solid ${theme.borderColor}`,
    borderRadius: theme.radiusLg,
    boxShadow: theme.shadowCard,
    padding: '1.25rem',
    outline: 'none',
  };
  return (
    <div style={overlay} onClick={onClose}>
      <div ref={root} role="dialog" aria-modal="true" aria-label={label} tabIndex={-1} style={card} onClick={(e) => e.stopPropagation()}>
        <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between' }}>
          <h3 style={{ marginTop: 0, display: 'flex', alignItems: 'center', gap: 8 }}>{title}</h3>
          {closeButton && (
            <button type="button" aria-label="Close" title="Close" onClick={onClose} style={{ ...buttonStyle(theme), padding: 4 }}>
              <X size={16} />
            </button>
          )}
        </div>
        {children}
      </div>
    </div>
  );
}
