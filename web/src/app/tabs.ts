// Tab keys, the navigation lists and the start-tab rules of the shell.

export type TabKey = 'calendar' | 'sorter' | 'generator' | 'upload' | 'stats' | 'settings';

export const TAB_KEYS: readonly TabKey[] = ['calendar', 'sorter', 'generator', 'upload', 'stats', 'settings'];

export const TAB_LABELS: Record<TabKey, string> = {
  calendar: 'Calendar',
  sorter: 'Files',
  generator: 'Folders',
  upload: 'Upload',
  stats: 'Stats',
  settings: 'Settings',
};

/** The desktop sidebar, top to bottom. */
export const SIDEBAR_TAB_KEYS: readonly TabKey[] = ['calendar', 'sorter', 'upload', 'stats', 'settings'];

/** The mobile bottom bar, left to right. */
export const BOTTOM_TAB_KEYS: readonly TabKey[] = ['calendar', 'generator', 'upload', 'stats', 'settings'];

export function isTabKey(value: unknown): value is TabKey {
  return typeof value === 'string' && (TAB_KEYS as readonly string[]).includes(value);
}

/** The sorter lives on desktop only, the folder generator on phones and tablets. */
export function mapTabForPlatform(key: string, isMobile: boolean): string {
  if (isMobile && key === 'sorter') return 'generator';
  if (!isMobile && key === 'generator') return 'sorter';
  return key;
}

/** A key that no screen serves (a stored "availability", a stale value) opens the calendar. */
export function servedTab(key: string | null | undefined): TabKey {
  return isTabKey(key) ? key : 'calendar';
}

export interface StartTabInput {
  /** The store's "defaultTab" when it is a non-empty text, else null. */
  storedDefaultTab: string | null;
  /** "last_active_tab" as it was when the page loaded, else null. */
  rememberedTab: string | null;
  isMobile: boolean;
}

export interface StartTabChoice {
  /** The value for `defaultTab`, or null to keep the current one. */
  defaultTab: string | null;
  /** The value for `activeTab`, or null to keep the current one. */
  activeTab: TabKey | null;
}

/** The start-tab rule applied once the settings store has been read. */
export function chooseStartTab({ storedDefaultTab, rememberedTab, isMobile }: StartTabInput): StartTabChoice {
  if (!storedDefaultTab) return { defaultTab: null, activeTab: null };
  const mapped = mapTabForPlatform(storedDefaultTab, isMobile);
  if (!isMobile) return { defaultTab: mapped, activeTab: servedTab(mapped) };
  if (rememberedTab) {
    return { defaultTab: mapped, activeTab: servedTab(rememberedTab === 'sorter' ? 'generator' : rememberedTab) };
  }
  return { defaultTab: mapped, activeTab: servedTab(mapped) };
}

/** Mobile detection: the os type when it can be read, else the user agent. */
export function detectMobile(readOsType: () => string, userAgent: string, maxTouchPoints: number): boolean {
  try {
    const os = readOsType();
    return os === 'ios' || os === 'android';
  } catch {
    return (
      /iPad|iPhone|iPod/.test(userAgent) ||
      (userAgent.includes('Macintosh') && maxTouchPoints > 0) ||
      /Android/.test(userAgent)
    );
  }
}
