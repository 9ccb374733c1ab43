// The name dialog of the file panes: a new folder or a rename. A name that
// would move or nest the item ("a/b", "..") is refused here.
import { CalendarDays } from 'lucide-react';
import { type CSSProperties, useEffect, useRef, useState } from 'react';
import type { Theme } from '../theme/theme';
import { itemNameProblem, todayFolderName } from './itemName';
import { ModalBackdrop } from './ModalBackdrop';
import { useModalFocus } from './useModalFocus';

export interface NameDialogProps {
  isOpen: boolean;
  onClose: () => void;
  onConfirm: (text: string) => void;
  title: string;
  initialValue: string;
  buttonLabel: string;
  theme: Theme;
  isSmallScreen: boolean;
  mode: 'newfolder' | 'rename';
}

export function NameDialog(props: NameDialogProps) {
  if (!props.isOpen) return null;
  return <OpenNameDialog {...props} />;
}

function OpenNameDialog({ onClose, onConfirm, title, initialValue, buttonLabel, theme, isSmallScreen, mode }: NameDialogProps) {
  const [text, setText] = useState(initialValue);
  const [problem, setProblem] = useState<string | null>(null);
  const card = useRef<HTMLDivElement>(null);
  useModalFocus(card, { onEscape: onClose });

  useEffect(() => {
    setText(initialValue);
    setProblem(null);
  }, [initialValue]);

  /** Hands a valid name on; whether it did. */
  const confirm = (value: string): boolean => {
    const refused = itemNameProblem(value);
    setProblem(refused);
    if (refused) return false;
    onConfirm(value);
    return true;
  };

  const buttonStyle: CSSProperties = { flex: 1, padding: isSmallScreen ? '10px' : '6px 10px' };
  return (
    <ModalBackdrop>
      <div
        ref={card}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        tabIndex={-1}
        style={{
          width: 300,
          maxWidth: '90%',
          padding: 16,
          background: theme.cardBg,
          color: theme.text,
          border: `1px solid ${theme.borderColor}`,
          borderRadius: theme.radiusMd,
          boxShadow: theme.shadowCard,
        }}
      >
        <h3 style={{ margin: '0 0 12px', fontSize: 16 }}>{title}</h3>
        <div style={{ display: 'flex', gap: 6, marginBottom: 8 }}>
          {mode === 'newfolder' && (
            <button
              type="button"
              title="Create folder with today's date"
              aria-label="Create folder with today's date"
              onClick={() => {
                if (confirm(todayFolderName())) onClose();
              }}
              style={{ lineHeight: 0 }}
            >
              <CalendarDays size={18} />
            </button>
          )}
          <input
            type="text"
            aria-label="Name"
            data-autofocus
            value={text}
            onChange={(event) => {
              setText(event.target.value);
              setProblem(null);
            }}
            onKeyDown={(event) => {
              if (event.key !== 'Enter') return;
              // Focus goes back to the button that opened the dialog: the key must not press it.
              event.preventDefault();
              confirm(text);
            }}
            style={{
              flex: 1,
              minWidth: 0,
              padding: isSmallScreen ? '8px' : '5px 8px',
              fontSize: isSmallScreen ? 16 : 14,
              background: theme.inputBg,
              color: theme.text,
              border: `1px solid ${theme.inputBorder}`,
              borderRadius: 4,
            }}
          />
        </div>
        {problem && (
          <p role="alert" style={{ margin: '0 0 8px', color: '#ef4444', fontSize: 13 }}>
            {problem}
          </p>
        )}
        <div style={{ display: 'flex', gap: 8 }}>
          <button type="button" onClick={onClose} style={buttonStyle}>
            Cancel
          </button>
          <button
            type="button"
            className="btn-action"
            onClick={() => {
              if (confirm(text)) onClose();
            }}
            style={{ ...buttonStyle, background: theme.highlight }}
          >
            {buttonLabel}
          </button>
        </div>
      </div>
    </ModalBackdrop>
  );
}
