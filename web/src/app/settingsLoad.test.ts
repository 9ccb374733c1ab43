import { describe, expect, it, vi } from 'vitest';
import type { SettingsStoreHandle } from './native';
import { readStoredSettings } from './settingsLoad';

function fakeStore(contents: Record<string, unknown>, failOn?: string) {
  const data = { ...contents };
  const store: SettingsStoreHandle = {
    get: vi.fn(async (key: string) => {
      if (key === failOn) throw new Error('store unreadable');
      return data[key];
    }),
    set: vi.fn(async (key: string, value: unknown) => {
      data[key] = value;
    }),
    save: vi.fn(async () => {}),
  };
  return { store, data };
}

function target() {
  const applied: Record<string, unknown> = {};
  return {
    applied,
    selectedPath: vi.fn(),
    defaultTab: vi.fn(),
    hooks: {
      applySetting: (key: string, value: unknown) => (applied[key] = value),
      setSelectedPath: (path: string) => (applied.lastFolder = path),
      applyDefaultTab: (tab: string) => (applied.defaultTab = tab),
    },
  };
}

describe('settings load', () => {
  it('applies only values of the stated type', async () => {
    const { store } = fakeStore({
      lastFolder: '/home/pat/Shoots',
      darkMode: 'true',
      includeExtras: false,
      reminderMinutes: '45',
      uploadSpeedLimit: 2.5,
      downloadSpeedLimit: null,
      notesReminderTime: 1930,
      conflictAction: 'skip',
      defaultTab: 'upload',
      numberVideosInOrder: false,
    });
    const t = target();
    await readStoredSettings(store, t.hooks);
    expect(t.applied).toEqual({
      lastFolder: '/home/pat/Shoots',
      includeExtras: false,
      uploadSpeedLimit: 2.5,
      conflictAction: 'skip',
      defaultTab: 'upload',
      numberVideosInOrder: false,
    });
    expect(store.set).not.toHaveBeenCalled();
  });

  it.each([[undefined], ['yes']])('writes true for a numberVideosInOrder of %s', async (stored) => {
    const { store, data } = fakeStore(stored === undefined ? {} : { numberVideosInOrder: stored });
    const t = target();
    await readStoredSettings(store, t.hooks);
    expect(t.applied.numberVideosInOrder).toBe(true);
    expect(data.numberVideosInOrder).toBe(true);
  });

  it('ignores an empty folder and an empty default tab', async () => {
    const { store } = fakeStore({ lastFolder: '', defaultTab: '' });
    const t = target();
    await readStoredSettings(store, t.hooks);
    expect(t.applied).not.toHaveProperty('lastFolder');
    expect(t.applied).not.toHaveProperty('defaultTab');
  });

  it('keeps what was applied before a failing read', async () => {
    const { store } = fakeStore({ darkMode: true, autoScroll: false }, 'autoScroll');
    const t = target();
    await expect(readStoredSettings(store, t.hooks)).rejects.toThrow('store unreadable');
    expect(t.applied.darkMode).toBe(true);
    expect(t.applied).not.toHaveProperty('autoScroll');
  });

  it('answers what the store held for the start-up registration', async () => {
    const { store } = fakeStore({ remindersEnabled: false, reminderMinutes: 'soon' });
    const stored = await readStoredSettings(store, target().hooks);
    expect(stored.remindersEnabled).toBe(false);
    expect(stored.reminderMinutes).toBe('soon');
  });
});
