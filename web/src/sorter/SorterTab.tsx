// The sorter workspace (tab "sorter", desktop only): the header, the
// unsorted pile of the folder shown beside the sorted groups, and the
// dialogs above them.
//
// Seams for the areas built on this screen: the media import panel opens
// from `onImportMedia` of the setup panel and the pile; the shoot link puts
// its Save & Sort button, target badges, Create button and notes into the
// slots of the header, the setup panel and the sorted panel; the previewer
// renders while `ws.previewStack` is set, steps through
// `actions.previewSequence` and draws `NavigationChips` at its top.
import type { Theme } from '../theme/theme';
import { MediaPreviewer } from './MediaPreviewer';
import { NavigationChips } from './NavigationChips';
import { rescanAfterAnnotation, rescanAfterTrim } from './previewRescan';
import type { DefaultExposure } from './previewHandoff';
import { SelectionBar } from './SelectionBar';
import { SetupPanel } from './SetupPanel';
import { SortedPanel } from './SortedPanel';
import { SorterHeader } from './SorterHeader';
import { DeleteExposuresDialog, RenameDialog, ResetDialog } from './StackDialogs';
import { UnsortedPile } from './UnsortedPile';
import { useSorterWorkspace } from './useSorterWorkspace';
import { useStackActions } from './useStackActions';

export interface SorterTabProps {
  theme: Theme;
  isMobile: boolean;
  includeExtras?: boolean;
  autoAerials?: boolean;
  autoVideos?: boolean;
  numberVideosInOrder?: boolean;
  defaultExposure?: DefaultExposure;
}

export function SorterTab({ theme, isMobile, numberVideosInOrder = false, defaultExposure = 'medium' }: SorterTabProps) {
  const ws = useSorterWorkspace({ isMobile });
  const actions = useStackActions(ws, { numberVideosInOrder, defaultExposure });
  const { renameDialog, deleteDialog } = actions;

  return (
    <div data-testid="sorter-tab" style={{ height: '100%', minHeight: 0, display: 'flex', flexDirection: 'column', gap: 10, color: theme.text }}>
      <SorterHeader ws={ws} theme={theme} isMobile={isMobile} />
      <SelectionBar ws={ws} actions={actions} theme={theme} />
      <div style={{ flex: 1, minHeight: 0, display: 'flex', flexDirection: isMobile ? 'column' : 'row', gap: 10 }}>
        <UnsortedPile ws={ws} actions={actions} theme={theme} />
        <SortedPanel ws={ws} actions={actions} theme={theme} />
      </div>
      {ws.previewStack && (
        <MediaPreviewer
          theme={theme}
          isMobile={isMobile}
          stack={ws.previewStack}
          sequence={actions.previewSequence}
          setPreviewStack={actions.setPreviewStack}
          exposureIndex={actions.exposureIndex}
          setExposureIndex={actions.setExposureIndex}
          busy={ws.busy}
          renameOpen={renameDialog !== null}
          videoPort={ws.videoPort}
          chips={<NavigationChips ws={ws} actions={actions} theme={theme} />}
          moveStack={actions.moveStack}
          openRenameModal={actions.openRenameModal}
          requestDelete={actions.requestDelete}
          onAnnotationSaved={(written) => rescanAfterAnnotation(written, ws)}
          onTrimmed={() => rescanAfterTrim(ws)}
        />
      )}
      {ws.setupOpen && <SetupPanel ws={ws} theme={theme} isMobile={isMobile} />}
      {actions.resetOpen && <ResetDialog theme={theme} onReset={actions.resetSorting} onClose={() => actions.setResetOpen(false)} />}
      {renameDialog && (
        <RenameDialog
          dialog={renameDialog}
          theme={theme}
          busy={ws.busy}
          onChange={(fields) => actions.setRenameDialog({ ...renameDialog, fields })}
          onSave={() => void actions.renameStack()}
          onClose={() => actions.setRenameDialog(null)}
        />
      )}
      {deleteDialog && (
        <DeleteExposuresDialog
          dialog={deleteDialog}
          theme={theme}
          busy={ws.busy}
          onChange={(chosen) => actions.setDeleteDialog({ ...deleteDialog, chosen })}
          onDelete={() => void actions.deleteExposures()}
          onClose={() => actions.setDeleteDialog(null)}
        />
      )}
    </div>
  );
}
