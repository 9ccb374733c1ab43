// Whether local notifications may be shown, asking the photographer when undecided.
import { notificationPermissionGranted, requestNotificationPermission } from '../app/native';

function pagePermission(): NotificationPermission | 'default' {
  return typeof Notification !== 'undefined' ? Notification.permission : 'default';
}

/** A decided page permission answers at once; an undecided one is asked of the plug-in. */
export async function notificationsPermitted(): Promise<boolean> {
  const state = pagePermission();
  if (state !== 'default') return state === 'granted';
  try {
    return await notificationPermissionGranted();
  } catch {
    return false;
  }
}

/** The check above, then one permission request when it says no. */
export async function ensureNotificationPermission(): Promise<boolean> {
  if (await notificationsPermitted()) return true;
  try {
    const answer =
      typeof Notification !== 'undefined' && typeof Notification.requestPermission === 'function'
        ? await Notification.requestPermission()
        : await requestNotificationPermission();
    return answer === 'granted';
  } catch {
    return false;
  }
}
