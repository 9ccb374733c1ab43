// The one place where the shell's screens meet the page bridge: everything the root,
// the session and the settings screen need of the native side, with the names they use.
import * as bridge from '../bridge';

export interface SettingsStoreHandle {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  save(): Promise<void>;
}

export type Unlisten = () => Promise<void> | void;

export interface NativeEvent<T> {
  event: string;
  payload: T;
  id: number;
}

export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return bridge.invoke<T>(cmd, args);
}

export function listen<T>(event: string, handler: (e: NativeEvent<T>) => void): Promise<Unlisten> {
  return bridge.listen<T>(event, handler);
}

export function emit(event: string, payload?: unknown): Promise<void> {
  return bridge.emit(event, payload);
}

/** A deployment value delivered with the page ("" when the deployment lacks it). */
export function deploymentValue(key: string): string {
  const value = (bridge.deployment() as Record<string, unknown>)[key];
  return typeof value === 'string' ? value : '';
}

/** The operating-system type; throws when the page was given none. */
export function osType(): string {
  return bridge.os.type();
}

export function appVersion(): Promise<string> {
  return bridge.app.getVersion();
}

export function loadSettingsStore(): Promise<SettingsStoreHandle> {
  return bridge.store.load('.settings.dat', { autoSave: true, defaults: {} });
}

export function startAuthSession(authUrl: string, callbackUrlScheme: string): Promise<string> {
  return bridge.authSession.start({ authUrl, callbackUrlScheme });
}

export function showMessage(text: string, options: { title: string; kind?: 'info' | 'warning' | 'error' }): Promise<void> {
  return bridge.dialog.message(text, options).then(() => undefined);
}

export function notificationPermissionGranted(): Promise<boolean> {
  return bridge.notification.isPermissionGranted();
}

export function requestNotificationPermission(): Promise<string> {
  return bridge.notification.requestPermission();
}

export function showNotification(title: string, body: string): void {
  bridge.notification.sendNotification({ title, body });
}
