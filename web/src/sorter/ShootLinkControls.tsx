// The small controls of the shoot link in the workspace's header and setup:
// the expected-count badges, the Save & Sort button and the "Create" button.
import type { Theme } from '../theme/theme';
import { actionButtonStyle, smallButtonStyle } from './sorterLooks';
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

export function saveSortLabel(saveSort: Pick<SaveAndSort, 'committing' | 'finished'>): string {
  if (saveSort.committing) return 'Moving Files...';
  return saveSort.finished ? ' Finished!' : ' Save & Sort';
}

export function SaveSortButton(props: { theme: Theme; saveSort: SaveAndSort; busy: boolean; sortedCount: number; hasTargetShoot: boolean }) {
  const { theme, saveSort } = props;
  const disabled = saveSort.committing || props.busy || props.sortedCount === 0 || !props.hasTargetShoot;
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={() => void saveSort.startCommit()}
      style={actionButtonStyle(theme, saveSort.finished ? theme.statusSafe : theme.accent, disabled ? { opacity: 0.5, cursor: 'default' } : {})}
    >
      {saveSortLabel(saveSort)}
    </button>
  );
}

export function CreateFoldersButton({ theme, creation, hasToken }: { theme: Theme; creation: ShootFolderCreation; hasToken: boolean }) {
  const label = creation.generating ? '...' : creation.foldersCreated ? ' Created!' : 'Create';
  return (
    <>
      <button
        type="button"
        disabled={creation.generating || !hasToken}
        onClick={() => void creation.createShootFolders()}
        style={smallButtonStyle(theme, { padding: '8px 14px' })}
      >
        {label}
      </button>
      {!hasToken ? <span style={{ fontSize: 12, color: theme.statusWarning }}> Google Sign-In Required</span> : null}
    </>
  );
}
