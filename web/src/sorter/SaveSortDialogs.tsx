// The three confirmations before Save & Sort moves any file.
import type { ReactNode } from 'react';
import { AlertTriangle } from 'lucide-react';
import type { Theme } from '../theme/theme';
import { SorterModal, buttonStyle } from './SorterModal';
import type { SaveAndSort } from './useSaveAndSort';

function ConfirmDialog(props: { theme: Theme; title: string; confirm: string; onConfirm(): void; onBack(): void; children: ReactNode }) {
  const { theme } = props;
  const title = (
    <>
      <AlertTriangle size={18} color={theme.statusWarning} />
      {props.title}
    </>
  );
  return (
    <SorterModal title={title} label={props.title.trim()} theme={theme} onClose={props.onBack}>
      <div style={{ display: 'flex', flexDirection: 'column', gap: 10 }}>{props.children}</div>
      <div style={{ display: 'flex', justifyContent: 'flex-end', gap: 8, marginTop: 16 }}>
        <button type="button" onClick={props.onBack} style={buttonStyle(theme)}>
          No, Go Back
        </button>
        <button type="button" onClick={props.onConfirm} style={buttonStyle(theme, 'accent')}>
          {props.confirm}
        </button>
      </div>
    </SorterModal>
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
