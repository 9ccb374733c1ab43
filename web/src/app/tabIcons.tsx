import { Calendar, ChartColumn, CloudUpload, Folder, Settings } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import { type TabKey, SIDEBAR_TAB_KEYS, TAB_LABELS } from './tabs';

export const TAB_ICONS: Record<TabKey, LucideIcon> = {
  calendar: Calendar,
  sorter: Folder,
  generator: Folder,
  upload: CloudUpload,
  stats: ChartColumn,
  settings: Settings,
};

export interface SidebarTab {
  key: TabKey;
  label: string;
  icon: LucideIcon;
}

export const SIDEBAR_TABS: readonly SidebarTab[] = SIDEBAR_TAB_KEYS.map((key) => ({
  key,
  label: TAB_LABELS[key],
  icon: TAB_ICONS[key],
}));
