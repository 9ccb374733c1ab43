// Which settings sections a search shows and opens.

export type SectionKey = 'general' | 'appearance' | 'calendar' | 'folders' | 'upload' | 'appInfo';

export const SECTION_ORDER: readonly SectionKey[] = ['general', 'appearance', 'calendar', 'folders', 'upload', 'appInfo'];

export const SETTINGS_SEARCH_KEYWORDS: Record<SectionKey, string> = {
  general: 'general startup tab boot autostart auto start appearance dark mode theme background color',
  appearance: 'appearance dark mode theme background color',
  calendar:
    'calendar notifications schedule alerts reminders default review notes processing instructions floor plan matterport auto scroll missing notes daily time',
  folders: 'folders files extras aerials videos maintain current date order sorted bracket exposure prefix numbering rename',
  upload: 'upload ftp network speed limit mbps download conflict overwrite resume skip server remote action',
  appInfo: 'app info update version changelog change logs dev build interval auto-check developer',
};

export type OpenSections = Record<SectionKey, boolean>;

export const INITIAL_OPEN_SECTIONS: OpenSections = {
  general: false,
  appearance: false,
  calendar: false,
  folders: false,
  upload: false,
  appInfo: true,
};

/** Shown when the trimmed search is empty, or the keywords hold the lower-cased (untrimmed) search. */
export function sectionMatches(section: SectionKey, search: string): boolean {
  if (search.trim() === '') return true;
  return SETTINGS_SEARCH_KEYWORDS[section].includes(search.toLowerCase());
}

/** The open state that follows a change of the search text. */
export function openSectionsForSearch(search: string): OpenSections {
  if (search.trim() === '') return { ...INITIAL_OPEN_SECTIONS };
  const open = {} as OpenSections;
  for (const key of SECTION_ORDER) open[key] = sectionMatches(key, search);
  return open;
}

/** The sections a layout offers: the mobile layout keeps dark mode in General. */
export function sectionsForLayout(isMobile: boolean): SectionKey[] {
  return SECTION_ORDER.filter((key) => !(isMobile && key === 'appearance'));
}
