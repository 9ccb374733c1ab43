// The sign-out that follows a refused token renewal: the token file goes, the
// notification server is told, and the screens offer the sign-in again.
import { invoke } from '../app/native';
import { notifyServerLogout } from './notificationServer';

export interface ExpiringSession {
  setSessionExpired(value: boolean): void;
  setTokenExists(value: boolean): void;
}

export async function expireSession(session: ExpiringSession): Promise<void> {
  console.error('🚨 401 REFRESH FAILED: Wiping token from disk to break infinite loop!');
  await notifyServerLogout();
  try {
    await invoke('logout_google');
  } catch {
    // The token file may already be gone; the session ends either way.
  }
  session.setSessionExpired(true);
  session.setTokenExists(false);
}
