// The photographer's settings as the root holds them: one in-memory value per key
// and a setter per key that changes only memory (screens write the store).
import { useCallback, useMemo, useState } from 'react';
import { type SettingKey, type SettingsValues, SETTINGS_DEFAULTS } from '../settings/settingsSchema';

export type SettingSetters = {
  [K in SettingKey as `set${Capitalize<K>}`]: (value: SettingsValues[K]) => void;
};

export type SetSetting = <K extends SettingKey>(key: K, value: SettingsValues[K]) => void;

function setterName(key: string): string {
  return `set${key[0].toUpperCase()}${key.slice(1)}`;
}

export function useSettings() {
  const [settings, setSettings] = useState<SettingsValues>(SETTINGS_DEFAULTS);
  const setSetting = useCallback<SetSetting>((key, value) => {
    setSettings((current) => (current[key] === value ? current : { ...current, [key]: value }));
  }, []);
  const setters = useMemo(() => {
    const out: Record<string, (value: unknown) => void> = {};
    for (const key of Object.keys(SETTINGS_DEFAULTS) as SettingKey[]) {
      out[setterName(key)] = (value) => setSetting(key, value as never);
    }
    return out as SettingSetters;
  }, [setSetting]);
  return { settings, setSetting, setters };
}
