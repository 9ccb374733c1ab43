// The notification server's HTTPS requests. Every one is a JSON POST whose
// answer body is never read; the key order of each body is part of the protocol.
import type { NotificationSettings } from '../settings/settingsSchema';
import { NOTIFICATION_SETTING_KEYS } from '../settings/settingsSchema';
import { readText } from './localStore';
import { storedMachineId } from './machineId';
import { notificationServerOrigin } from './serverConfig';

export const EMAIL_CACHE_KEY = 'user_email_cache';
export const APNS_TOKEN_KEY = 'APNS_TOKEN';

export function registerDeviceBody(email: string, machineId: string, deviceToken: string) {
  return { calendarId: email, machineId, deviceToken };
}

export function updateSettingsBody(email: string, machineId: string, settings: NotificationSettings) {
  const body: Record<string, unknown> = { calendarId: email, machineId };
  for (const key of NOTIFICATION_SETTING_KEYS) body[key] = settings[key];
  return body;
}

export function logoutBody(email: string, machineId: string) {
  return { calendarId: email, machineId };
}

export function postToServer(path: string, body: unknown): Promise<Response> {
  return fetch(`${notificationServerOrigin()}${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
}

/** Tells the server this device signed out; never rejects and makes no machine id. */
export async function notifyServerLogout(): Promise<void> {
  const email = readText(EMAIL_CACHE_KEY);
  const machineId = storedMachineId();
  if (!email || !machineId) return;
  try {
    await postToServer('/logout', logoutBody(email, machineId));
  } catch (error) {
    console.warn('⚠️ Server logout notification failed (non-fatal):', error);
  }
}

/**
 * The settings screen's sync: the changed values (those neither null nor undefined)
 * over the current ones, sent whole. Never rejects.
 */
export async function syncNotificationSettings(
  changed: Partial<Record<keyof NotificationSettings, unknown>>,
  current: NotificationSettings,
): Promise<void> {
  const email = readText(EMAIL_CACHE_KEY);
  const machineId = storedMachineId();
  if (!email || !machineId) {
    console.warn('⚠️ Missing email or machine ID in cache. Cannot sync settings.');
    return;
  }
  const merged = { ...current } as Record<string, unknown>;
  for (const key of NOTIFICATION_SETTING_KEYS) {
    const value = changed[key];
    if (value !== null && value !== undefined) merged[key] = value;
  }
  try {
    const response = await postToServer('/update-settings', updateSettingsBody(email, machineId, merged as NotificationSettings));
    if (!response.ok) console.warn('⚠️ Failed to sync settings to Ubuntu');
  } catch (error) {
    console.error('❌ Error syncing settings:', error);
  }
}
