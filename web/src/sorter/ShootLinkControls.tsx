// The small controls of the shoot link in the workspace's header and setup:
// the expected-count badges, the Save & Sort button, the "Create" button
// and the " Notes" button of the sorted panel.
import { StickyNote } from 'lucide-react';
import type { Theme } from '../theme/theme';
import { buttonStyle } from './sorterStyles';
import type { SaveAndSort } from './useSaveAndSort';
import type { ShootFolderCreation } from './useShootFolderCreation';

export function ShootBadges({ theme, expectedImages, expectedAerials }: { theme: Theme; expectedImages: number | null; expectedAerials: number | null }) {
  const badge = { fontSize: 11, padding: '1px 8px', borderRadius: theme.radiusSm, background: theme.cardHover, color: theme.text };
  if (expectedImages === null && expectedAerials === null) return null;
  return (
    <div aria-label="Expected counts" style={{ display: 'flex', gap: 4, marginTop: 4 }}>
      {expectedImages !== null ? <span style={badge}>{`${expectedImages} images`}</span> : null}
      {expectedAerials !== null ? <span style={badge}>{`${expectedAerials} aerials`}</span> : null}
    </div>
  );
}

export function saveSortLabel(committing: boolean, finished: boolean): string {
  if (committing) return 'Moving Files...';
  return finished ? ' Finished!' : ' Save & Sort';
}

export function SaveSortButton(props: {
  theme: Theme;
  saveSort: SaveAndSort;
  committing: boolean;
  busy: boolean;
  sortedCount: number;
  hasTargetShoot: boolean;
}) {
  const { theme, saveSort } = props;
  const disabled = props.committing || props.busy || props.sortedCount === 0 || !props.hasTargetShoot;
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={() => void saveSort.startCommit()}
      style={{
        ...buttonStyle(theme, 'accent'),
        ...(saveSort.finished ? { background: theme.statusSafe, borderColor: theme.statusSafe } : {}),
        ...(disabled ? { opacity: 0.5, cursor: 'default' } : {}),
        fontWeight: 600,
      }}
    >
      {saveSortLabel(props.committing, saveSort.finished)}
    </button>
  );
}

export function CreateFoldersButton({ theme, creation, hasToken }: { theme: Theme; creation: ShootFolderCreation; hasToken: boolean }) {
  const label = creation.generating ? '...' : creation.foldersCreated ? ' Created!' : 'Create';
  return (
    <button type="button" disabled={creation.generating || !hasToken} onClick={() => void creation.createShootFolders()} style={buttonStyle(theme)}>
      {label}
    </button>
  );
}

export function NotesButton({ theme, open, onToggle }: { theme: Theme; open: boolean; onToggle(): void }) {
  return (
    <button type="button" aria-pressed={open} onClick={onToggle} style={buttonStyle(theme, open ? 'accent' : 'plain')}>
      <StickyNote size={14} /> Notes
    </button>
  );
}
