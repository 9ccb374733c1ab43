// The desktop quick-access places of the local pane: the user's folders,
// then the drives.
import { invoke, path as paths } from './native';

export interface QuickPlace {
  label: string;
  path: string;
}

/** Drive roots ("C:\"), "/" and what lies under "/Volumes" are drives; the rest quick folders. */
export function isDrivePlace(place: string): boolean {
  return /^[A-Za-z]:\\$/.test(place) || place === '/' || place.startsWith('/Volumes');
}

/** Home, Desktop, Documents and Downloads, then the drives; none when a folder cannot be resolved. */
export async function quickAccessPlaces(): Promise<QuickPlace[]> {
  let drives: Array<{ name: string; path: string }> = [];
  try {
    drives = await invoke('get_local_drives');
  } catch (error) {
    console.error('Failed to list drives:', error);
  }
  try {
    const [home, desktop, documents, downloads] = await Promise.all([
      paths.homeDir(),
      paths.desktopDir(),
      paths.documentDir(),
      paths.downloadDir(),
    ]);
    return [
      { label: 'Home', path: home },
      { label: 'Desktop', path: desktop },
      { label: 'Documents', path: documents },
      { label: 'Downloads', path: downloads },
      ...drives.map((drive) => ({ label: drive.name, path: drive.path })),
    ];
  } catch (error) {
    console.error('Failed to resolve the quick-access folders:', error);
    return [];
  }
}
