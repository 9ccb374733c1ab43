// The header bar: setup, the source folder, the target shoot and, at the
// right, the Save & Sort button of the shoot link.
import type { CSSProperties, ReactNode } from 'react';
import { ArrowRight, FolderOpen, Settings } from 'lucide-react';
import type { Theme } from '../theme/theme';
import { fileName } from './assetItem';
import { buttonStyle } from './sorterStyles';
import type { SorterWorkspace } from './useSorterWorkspace';

export interface SorterHeaderProps {
  ws: SorterWorkspace;
  theme: Theme;
  isMobile: boolean;
  /** Shown beneath the target shoot selector (the expected counts). */
  targetBadges?: ReactNode;
  /** The Save & Sort button. */
  saveButton?: ReactNode;
}

const caption: CSSProperties = { fontSize: '0.65rem', letterSpacing: '0.08em', opacity: 0.7, marginBottom: 2 };

export function SorterHeader({ ws, theme, isMobile, targetBadges, saveButton }: SorterHeaderProps) {
  const sourceName = ws.sourceRoot ? fileName(ws.sourceRoot.replace(/[\\/]+$/, '')) || ws.sourceRoot : null;
  return (
    <header
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 12,
        padding: '8px 12px',
        background: theme.cardBg,
        border: `1px solid ${theme.borderColor}`,
        borderRadius: theme.radiusMd,
      }}
    >
      <button type="button" title="Setup" aria-label="Setup" style={buttonStyle(theme)} onClick={() => ws.setSetupOpen(true)}>
        <Settings size={18} />
      </button>
      {!isMobile && (
        <>
          <div>
            <div style={caption}>SOURCE</div>
            <button
              type="button"
              style={{ ...buttonStyle(theme), maxWidth: 240, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}
              title={ws.sourceRoot ? `Change Source: ${ws.sourceRoot}` : 'Click to Import Media'}
              disabled={ws.busy}
              onClick={() => void ws.selectSource()}
            >
              <FolderOpen size={14} />
              {sourceName ?? 'Select Media...'}
            </button>
          </div>
          <ArrowRight size={18} color={theme.tabInactive} />
          <div>
            <div style={caption}>TARGET SHOOT</div>
            <select
              title="Quick-Select Target Shoot"
              aria-label="Quick-Select Target Shoot"
              value={ws.selectedShoot}
              onChange={(e) => ws.chooseShoot(e.target.value)}
              style={{
                background: theme.inputBg,
                color: theme.text,
                border: `1px solid ${theme.inputBorder}`,
                borderRadius: theme.radiusSm,
                padding: '5px 8px',
                maxWidth: 320,
              }}
            >
              <option value="">Select Target Shoot...</option>
              {ws.shootFolders.map((s) => (
                <option key={s} value={s}>
                  {s}
                </option>
              ))}
            </select>
            {targetBadges}
          </div>
        </>
      )}
      <div style={{ marginLeft: 'auto' }}>{saveButton}</div>
    </header>
  );
}
