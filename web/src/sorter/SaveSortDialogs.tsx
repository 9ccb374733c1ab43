// The three confirmations before Save & Sort moves any file.
import type { ReactNode } from 'react';
import { AlertTriangle } from 'lucide-react';
import type { Theme } from '../theme/theme';
import { SorterModal } from './SorterModal';
import { buttonStyle } from './sorterStyles';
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
  const line = (text: ReactNode) => <p style={{ margin: 0 }}>{text}</p>;
  const dialogs = [
    {
      open: saveSort.existingMediaOpen,
      title: ' Existing Media Found',
      confirm: 'Yes, Continue',
      onConfirm: saveSort.continueAfterExistingMedia,
      body: line('This shoot already has sorted media inside it. Do you wish to continue and add these new files to it?'),
    },
    {
      open: saveSort.countMismatchOpen,
      title: ' Image Count Mismatch',
      confirm: 'Yes, Save Anyway',
      onConfirm: saveSort.continueAfterCountMismatch,
      body: (
        <>
          {line('The number of sorted images does not match the expected count for this shoot.')}
          {expectedImages !== null && line(<>Images: <strong>{`${saveSort.mainCount} / ${expectedImages}`}</strong></>)}
          {expectedAerials !== null && line(<>Aerials: <strong>{`${saveSort.aerialCount} / ${expectedAerials}`}</strong></>)}
          {line('Are you sure you want to Save & Sort anyway?')}
        </>
      ),
    },
    {
      open: saveSort.missingNotesOpen,
      title: ' Missing Notes',
      confirm: 'Yes, Save Anyway',
      onConfirm: saveSort.continueAfterMissingNotes,
      body: line('Are you sure you want to Save & Sort your media? You have not provided any Notes yet.'),
    },
  ];
  return (
    <>
      {dialogs
        .filter((dialog) => dialog.open)
        .map((dialog) => (
          <ConfirmDialog key={dialog.title} theme={theme} title={dialog.title} confirm={dialog.confirm} onConfirm={dialog.onConfirm} onBack={saveSort.goBack}>
            {dialog.body}
          </ConfirmDialog>
        ))}
    </>
  );
}
