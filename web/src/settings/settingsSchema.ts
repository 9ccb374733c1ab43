// The settings store ".settings.dat": every key the shell holds, its JSON type and default.

export interface SettingsValues {
  includeExtras: boolean;
  autoAerials: boolean;
  autoVideos: boolean;
  numberVideosInOrder: boolean;
  darkMode: boolean;
  defaultTab: string;
  maintainCurrentDate: boolean;
  autoScroll: boolean;
  defaultExposure: string;
  autoUpdateInterval: string;
  notificationsEnabled: boolean;
  remindersEnabled: boolean;
  reminderMinutes: number;
  notesRemindersEnabled: boolean;
  notesReminderTime: string;
  floorPlanRemindersEnabled: boolean;
  floorPlanReminderTime: string;
  matterportRemindersEnabled: boolean;
  matterportReminderTime: string;
  defaultReviewed: string;
  defaultFONotes: string;
  defaultProcessing: string;
  conflictAction: string;
  uploadSpeedLimit: number;
  downloadSpeedLimit: number;
}

export type SettingKey = keyof SettingsValues;

export const SETTINGS_DEFAULTS: SettingsValues = {
  includeExtras: true,
  autoAerials: true,
  autoVideos: true,
  numberVideosInOrder: true,
  darkMode: false,
  defaultTab: 'calendar',
  maintainCurrentDate: true,
  autoScroll: true,
  defaultExposure: 'medium',
  autoUpdateInterval: 'daily',
  notificationsEnabled: true,
  remindersEnabled: true,
  reminderMinutes: 30,
  notesRemindersEnabled: true,
  notesReminderTime: '20:00',
  floorPlanRemindersEnabled: true,
  floorPlanReminderTime: '20:00',
  matterportRemindersEnabled: true,
  matterportReminderTime: '20:00',
  defaultReviewed: 'Yes',
  defaultFONotes: 'No Notes',
  defaultProcessing: '',
  conflictAction: 'overwrite',
  uploadSpeedLimit: 0,
  downloadSpeedLimit: 0,
};

/** The nine settings the notification server keeps per device, in body order. */
export const NOTIFICATION_SETTING_KEYS = [
  'notificationsEnabled',
  'remindersEnabled',
  'reminderMinutes',
  'notesRemindersEnabled',
  'notesReminderTime',
  'floorPlanRemindersEnabled',
  'floorPlanReminderTime',
  'matterportRemindersEnabled',
  'matterportReminderTime',
] as const satisfies readonly SettingKey[];

/** Keys read at start, in the order the shell reads them ("lastFolder" and "defaultTab" apart). */
export const STARTUP_READ_ORDER = [
  'lastFolder',
  'includeExtras',
  'autoAerials',
  'autoVideos',
  'numberVideosInOrder',
  'darkMode',
  'defaultTab',
  'maintainCurrentDate',
  'autoScroll',
  'defaultExposure',
  'autoUpdateInterval',
  ...NOTIFICATION_SETTING_KEYS,
  'defaultReviewed',
  'defaultFONotes',
  'defaultProcessing',
  'conflictAction',
  'uploadSpeedLimit',
  'downloadSpeedLimit',
] as const;

export type NotificationSettingKey = (typeof NOTIFICATION_SETTING_KEYS)[number];
export type NotificationSettings = Pick<SettingsValues, NotificationSettingKey>;

/** A stored value counts only when its JSON type is the key's type. */
export function hasSettingType<K extends SettingKey>(key: K, value: unknown): value is SettingsValues[K] {
  return typeof value === typeof SETTINGS_DEFAULTS[key];
}

function notificationSettingsFrom(read: (key: NotificationSettingKey) => unknown): NotificationSettings {
  const out = {} as Record<NotificationSettingKey, unknown>;
  for (const key of NOTIFICATION_SETTING_KEYS) out[key] = read(key);
  return out as NotificationSettings;
}

export function pickNotificationSettings(values: NotificationSettings): NotificationSettings {
  return notificationSettingsFrom((key) => values[key]);
}

/** The stored notification settings, each replaced by its default when missing or mistyped. */
export function storedNotificationSettings(stored: Partial<Record<string, unknown>>): NotificationSettings {
  return notificationSettingsFrom((key) => (hasSettingType(key, stored[key]) ? stored[key] : SETTINGS_DEFAULTS[key]));
}
