// A stand-in for the native side in component tests: commands answered by
// per-test handlers, a settings store in memory, and recorded events.
import { vi } from 'vitest';
import type { NativeEvent, SettingsStoreHandle } from '../native';

type Handler = (args: Record<string, unknown>) => unknown;

export const commandHandlers = new Map<string, Handler>();
export const eventHandlers = new Map<string, Array<(event: NativeEvent<unknown>) => void>>();
export const storeData: Record<string, unknown> = {};
export const platform = { osType: 'linux' as string | null };

export const invoke = vi.fn(async (cmd: string, args: Record<string, unknown> = {}) => {
  const handler = commandHandlers.get(cmd);
  if (!handler) throw `Command ${cmd} is not built yet`;
  return handler(args);
});

export const listen = vi.fn(async (event: string, handler: (e: NativeEvent<unknown>) => void) => {
  const list = eventHandlers.get(event) ?? [];
  list.push(handler);
  eventHandlers.set(event, list);
  return () => {
    eventHandlers.set(event, (eventHandlers.get(event) ?? []).filter((h) => h !== handler));
  };
});

export const emit = vi.fn(async () => {});

const DEPLOYMENT: Record<string, string> = {
  notification_server_origin: 'https://notify.test',
  google_token_endpoint: 'https://token.test/o/token',
};
export const deploymentValue = vi.fn((key: string) => DEPLOYMENT[key] ?? '');

export const osType = vi.fn(() => {
  if (platform.osType === null) throw new Error('os type missing');
  return platform.osType;
});

export const appVersion = vi.fn(async () => '4.2.0');

export const settingsStore: SettingsStoreHandle = {
  get: vi.fn(async (key: string) => storeData[key]),
  set: vi.fn(async (key: string, value: unknown) => {
    storeData[key] = value;
  }),
  save: vi.fn(async () => {}),
};
export const loadSettingsStore = vi.fn(async () => settingsStore);

export const startAuthSession = vi.fn(async () => {
  throw new Error('cancelled');
});
export const showMessage = vi.fn(async () => {});
export const notificationPermissionGranted = vi.fn(async () => false);
export const requestNotificationPermission = vi.fn(async () => 'denied');
export const showNotification = vi.fn();

/** Delivers a native event to every page listener of its name. */
export function deliver(event: string, payload: unknown): void {
  for (const handler of eventHandlers.get(event) ?? []) handler({ event, payload, id: 1 });
}

/** Event listeners stay: like the page's, they live as long as the modules that made them. */
export function resetNative(): void {
  commandHandlers.clear();
  for (const key of Object.keys(storeData)) delete storeData[key];
  platform.osType = 'linux';
  vi.clearAllMocks();
}
