// Setup step 2 "Create": the folder tree of every booking between the two
// chosen dates, then the date folders read again.
import { useCallback, useEffect, useRef, useState } from 'react';
import { fetchCalendarRange } from './calendarRange';
import { createShootFolders } from './shootFolderRun';
import { invoke, joinPath } from './native';

export const FOLDERS_CREATED_MS = 3000;

export interface ShootFolderCreationInput {
  isMobile: boolean;
  outputBaseFolder: string | null;
  generatorStart: string;
  generatorEnd: string;
  includeExtras: boolean;
  autoAerials: boolean;
  autoVideos: boolean;
  /** The workspace's forced reload of the date folders (the newest date and its first shoot become the target). */
  reloadDateFolders(): void | Promise<void>;
}

export interface ShootFolderCreation {
  generating: boolean;
  foldersCreated: boolean;
  createShootFolders(): Promise<void>;
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export function useShootFolderCreation(input: ShootFolderCreationInput): ShootFolderCreation {
  const [generating, setGenerating] = useState(false);
  const [foldersCreated, setFoldersCreated] = useState(false);
  const latest = useRef(input);
  latest.current = input;
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const run = useCallback(async () => {
    const options = latest.current;
    setGenerating(true);
    try {
      const outcome = await createShootFolders(
        {
          isMobile: options.isMobile,
          outputBaseFolder: options.outputBaseFolder,
          start: options.generatorStart,
          end: options.generatorEnd,
          includeExtras: options.includeExtras,
          autoAerials: options.autoAerials,
          autoVideos: options.autoVideos,
        },
        {
          fetchRange: fetchCalendarRange,
          join: (first, second) => joinPath(first, second),
          generateFolders: (args) => invoke('generate_folders', { ...args }),
          wait,
        },
      );
      if ('alert' in outcome) {
        alert(outcome.alert);
        return;
      }
      await latest.current.reloadDateFolders();
      setFoldersCreated(true);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setFoldersCreated(false), FOLDERS_CREATED_MS);
    } finally {
      setGenerating(false);
    }
  }, []);

  return { generating, foldersCreated, createShootFolders: run };
}
