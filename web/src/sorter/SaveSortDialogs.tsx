// The three confirmations before Save & Sort moves any file.
import { useRef, type ReactNode } from 'react';
import { AlertTriangle } from 'lucide-react';
import { useModalFocus } from '../components/useModalFocus';
import type { Theme } from '../theme/theme';
import { actionButtonStyle, cardStyle, CONFIRM_Z, overlayStyle, smallButtonStyle, stopClick } from './sorterLooks';
import type { SaveAndSort } from './useSaveAndSort';

function ConfirmDialog(props: { theme: Theme; title: string; confirm: string; onConfirm(): void; onBack(): void; children: ReactNode }) {
  const { theme } = props;
  const card = useRef<HTMLDivElement>(null);
  useModalFocus(card, { onEscape: props.onBack });
  return (
    <div style={overlayStyle(theme, CONFIRM_Z)} onClick={props.onBack}>
      <div
        ref={card}
        role="dialog"
        aria-label={props.title.trim()}
        tabIndex={-1}
        onClick={stopClick}
        style={cardStyle(theme, { width: '100%', maxWidth: 440, padding: 20, display: 'flex', flexDirection: 'column', gap: 12 })}
      >
        <h3 style={{ margin: 0, display: 'flex', alignItems: 'center', gap: 8 }}>
          <AlertTriangle size={18} color={theme.statusWarning} />
          {props.title}
        </h3>
        {props.children}
        <div style={{ display: 'flex', justifyContent: 'flex-end', gap: 8 }}>
          <button type="button" onClick={props.onBack} style={smallButtonStyle(theme, { padding: '10px 16px' })}>
            No, Go Back
          </button>
          <button type="button" onClick={props.onConfirm} style={actionButtonStyle(theme, theme.accent)}>
            {props.confirm}
          </button>
        </div>
      </div>
    </div>
  );
}

export function SaveSortDialogs(props: {
  theme: Theme;
  saveSort: SaveAndSort;
  expectedImages: number | null;
  expectedAerials: number | null;
}) {
  const { theme, saveSort, expectedImages, expectedAerials } = props;
  return (
    <>
      {saveSort.existingMediaOpen ? (
        <ConfirmDialog
          theme={theme}
          title=" Existing Media Found"
          confirm="Yes, Continue"
          onConfirm={saveSort.continueAfterExistingMedia}
          onBack={saveSort.goBack}
        >
          <p style={{ margin: 0 }}>This shoot already has sorted media inside it. Do you wish to continue and add these new files to it?</p>
        </ConfirmDialog>
      ) : null}
      {saveSort.countMismatchOpen ? (
        <ConfirmDialog
          theme={theme}
          title=" Image Count Mismatch"
          confirm="Yes, Save Anyway"
          onConfirm={saveSort.continueAfterCountMismatch}
          onBack={saveSort.goBack}
        >
          <p style={{ margin: 0 }}>The number of sorted images does not match the expected count for this shoot.</p>
          {expectedImages !== null ? (
            <p style={{ margin: 0 }}>
              Images: <strong>{`${saveSort.mainCount} / ${expectedImages}`}</strong>
            </p>
          ) : null}
          {expectedAerials !== null ? (
            <p style={{ margin: 0 }}>
              Aerials: <strong>{`${saveSort.aerialCount} / ${expectedAerials}`}</strong>
            </p>
          ) : null}
          <p style={{ margin: 0 }}>Are you sure you want to Save &amp; Sort anyway?</p>
        </ConfirmDialog>
      ) : null}
      {saveSort.missingNotesOpen ? (
        <ConfirmDialog
          theme={theme}
          title=" Missing Notes"
          confirm="Yes, Save Anyway"
          onConfirm={saveSort.continueAfterMissingNotes}
          onBack={saveSort.goBack}
        >
          <p style={{ margin: 0 }}>Are you sure you want to Save &amp; Sort your media? You have not provided any Notes yet.</p>
        </ConfirmDialog>
      ) : null}
    </>
  );
}
