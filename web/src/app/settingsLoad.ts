// Reading the settings store at start: each value is applied as soon as it is read,
// so a failure part-way leaves the earlier ones in place.
import type { SettingsStoreHandle } from './native';
import { type SettingKey, type SettingsValues, STARTUP_READ_ORDER, hasSettingType } from '../settings/settingsSchema';

export interface SettingsLoadTarget {
  applySetting<K extends SettingKey>(key: K, value: SettingsValues[K]): void;
  setSelectedPath(path: string): void;
  /** Called with a stored non-empty "defaultTab"; the start-tab rule lives with the caller. */
  applyDefaultTab(stored: string): void;
}

/** Reads every key in start-up order and returns what the store held, as stored. */
export async function readStoredSettings(
  store: SettingsStoreHandle,
  target: SettingsLoadTarget,
): Promise<Record<string, unknown>> {
  const stored: Record<string, unknown> = {};
  for (const key of STARTUP_READ_ORDER) {
    const value = await store.get(key);
    stored[key] = value;
    if (key === 'lastFolder') {
      if (typeof value === 'string' && value !== '') target.setSelectedPath(value);
    } else if (key === 'defaultTab') {
      if (typeof value === 'string' && value !== '') target.applyDefaultTab(value);
    } else if (key === 'numberVideosInOrder') {
      if (typeof value === 'boolean') {
        target.applySetting(key, value);
      } else {
        // The sorter relies on the key: a missing or mistyped one becomes true in the store too.
        target.applySetting(key, true);
        await store.set(key, true);
      }
    } else if (hasSettingType(key, value)) {
      target.applySetting(key, value);
    }
  }
  return stored;
}
