// Everything the shoot link and the import panel add to the sorter
// workspace, built from its state: the import panel and today's shoots, the
// notes and expected counts, folder creation and Save & Sort.
import { commitWorkspaceOf } from './commitWorkspace';
import { useMediaImport } from './useMediaImport';
import { useSaveAndSort } from './useSaveAndSort';
import { useShootFolderCreation } from './useShootFolderCreation';
import { useShootNotes } from './useShootNotes';
import type { SorterWorkspace } from './useSorterWorkspace';
import { useTodaysShoots } from './useTodaysShoots';

export interface ShootLinkOptions {
  isMobile: boolean;
  includeExtras: boolean;
  autoAerials: boolean;
  autoVideos: boolean;
}

export function useShootLink(ws: SorterWorkspace, options: ShootLinkOptions) {
  const importPanel = useMediaImport();
  const shoots = useTodaysShoots();
  const notes = useShootNotes({
    selectedDate: ws.selectedDate,
    selectedShoot: ws.selectedShoot,
    hasToken: ws.hasToken,
    processingNotes: ws.processingNotes,
    setProcessingNotes: ws.setProcessingNotes,
  });
  const creation = useShootFolderCreation({
    ...options,
    outputBaseFolder: ws.outputBaseFolder,
    generatorStart: ws.generatorStart,
    generatorEnd: ws.generatorEnd,
    reloadDateFolders: () => ws.loadDateFolders(true),
  });
  const saveSort = useSaveAndSort({
    outputBase: ws.outputBase,
    selectedDate: ws.selectedDate,
    selectedShoot: ws.selectedShoot,
    sortedStacks: ws.sortedStacks,
    expectedImages: notes.expectedImages,
    expectedAerials: notes.expectedAerials,
    processingNotes: ws.processingNotes,
    workspace: commitWorkspaceOf(ws),
  });
  return { importPanel, shoots, notes, creation, saveSort };
}

export type ShootLink = ReturnType<typeof useShootLink>;
