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
import { MediaImportPanel } from './MediaImportPanel';
import { MediaPreviewer } from './MediaPreviewer';
import { NavigationChips } from './NavigationChips';
import { NotesPanel } from './NotesPanel';
import { rescanAfterAnnotation, rescanAfterTrim } from './previewRescan';
import type { DefaultExposure } from './previewHandoff';
import { SaveSortDialogs } from './SaveSortDialogs';
import { SelectionBar } from './SelectionBar';
import { CreateFoldersButton, NotesButton, SaveSortButton, ShootBadges } from './ShootLinkControls';
import { SetupPanel } from './SetupPanel';
import { SortedPanel } from './SortedPanel';
import { SorterHeader } from './SorterHeader';
import { DeleteExposuresDialog, RenameDialog, ResetDialog } from './StackDialogs';
import { UnsortedPile } from './UnsortedPile';
import { useShootLink } from './useShootLink';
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

export function SorterTab(props: SorterTabProps) {
  const { theme, isMobile, numberVideosInOrder = false, defaultExposure = 'medium' } = props;
  const { includeExtras = true, autoAerials = true, autoVideos = true } = props;
  const ws = useSorterWorkspace({ isMobile });
  const actions = useStackActions(ws, { numberVideosInOrder, defaultExposure });
  const { renameDialog, deleteDialog } = actions;
  const link = useShootLink(ws, { isMobile, includeExtras, autoAerials, autoVideos });
  const { importPanel, notes, saveSort } = link;
  const hasTargetShoot = ws.selectedShoot !== '';

  return (
    <div data-testid="sorter-tab" style={{ height: '100%', minHeight: 0, display: 'flex', flexDirection: 'column', gap: 10, color: theme.text }}>
      <SorterHeader
        ws={ws}
        theme={theme}
        isMobile={isMobile}
        targetBadges={hasTargetShoot && <ShootBadges theme={theme} expectedImages={notes.expectedImages} expectedAerials={notes.expectedAerials} />}
        saveButton={
          <SaveSortButton
            theme={theme}
            saveSort={saveSort}
            committing={ws.committing}
            busy={ws.busy}
            sortedCount={ws.sortedStacks.length}
            hasTargetShoot={hasTargetShoot}
          />
        }
      />
      <SelectionBar ws={ws} actions={actions} theme={theme} />
      <div style={{ flex: 1, minHeight: 0, display: 'flex', flexDirection: isMobile ? 'column' : 'row', gap: 10 }}>
        <UnsortedPile ws={ws} actions={actions} theme={theme} onImportMedia={importPanel.openImportPanel} />
        <SortedPanel
          ws={ws}
          actions={actions}
          theme={theme}
          notesButton={hasTargetShoot && <NotesButton theme={theme} open={notes.notesPanelOpen} onToggle={() => notes.setNotesPanelOpen(!notes.notesPanelOpen)} />}
          notesPanel={notes.notesPanelOpen && <NotesPanel theme={theme} notes={notes} hasTargetShoot={hasTargetShoot} />}
        />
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
          selectedShoot={ws.selectedShoot}
          notes={notes}
        />
      )}
      {ws.setupOpen && (
        <SetupPanel
          ws={ws}
          theme={theme}
          isMobile={isMobile}
          generating={link.creation.generating}
          createButton={<CreateFoldersButton theme={theme} creation={link.creation} hasToken={ws.hasToken} />}
          onImportMedia={importPanel.openImportPanel}
        />
      )}
      {importPanel.open && <MediaImportPanel theme={theme} panel={importPanel} shoots={link.shoots} />}
      <SaveSortDialogs theme={theme} saveSort={saveSort} expectedImages={notes.expectedImages} expectedAerials={notes.expectedAerials} />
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
