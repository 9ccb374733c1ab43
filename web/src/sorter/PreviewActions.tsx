// The previewed stack's name and its actions: annotate, rename, delete and copy the name.
import { Check, Copy, PenLine, Pencil, Trash } from 'lucide-react';
import { type MouseEvent, useEffect, useRef, useState } from 'react';
import type { Theme } from '../theme/theme';
import { type AssetItem, UNSORTED } from './assetItem';
import { overlayAction } from './previewStyles';
import { nameWithoutExtension } from './previewSteps';

const COPIED_MS = 2000;

export interface PreviewActionsProps {
  theme: Theme;
  stack: AssetItem;
  onAnnotate: () => void;
  openRenameModal: (stack: AssetItem, event: MouseEvent) => void;
  requestDelete: (stack: AssetItem, event: MouseEvent) => void;
}

export function PreviewActions({ theme, stack, onAnnotate, openRenameModal, requestDelete }: PreviewActionsProps) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const action = overlayAction(theme);

  const copyName = () => {
    void navigator.clipboard?.writeText(nameWithoutExtension(stack.name)).catch(() => undefined);
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };

  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 8, flexWrap: 'wrap' }}>
      <strong data-testid="preview-title" style={{ marginRight: 8 }}>
        {stack.name} - {stack.room_label}
      </strong>
      {stack.asset_type === 'Bracket' && (
        <button type="button" style={action} onClick={onAnnotate}>
          <PenLine size={16} /> Draw / Annotate
        </button>
      )}
      <button type="button" style={action} onClick={(event) => openRenameModal(stack, event)}>
        <Pencil size={16} /> Rename
      </button>
      {stack.room_label === UNSORTED && (
        <button type="button" style={{ ...action, color: theme.statusDanger }} onClick={(event) => requestDelete(stack, event)}>
          <Trash size={16} /> Delete
        </button>
      )}
      <button type="button" style={action} onClick={copyName}>
        {copied ? <Check size={16} color={theme.statusSafe} /> : <Copy size={16} />} Copy Name (Without Extension)
      </button>
    </div>
  );
}
