// Keeps the screen awake while a transfer batch runs.
import { useEffect, useRef } from 'react';
import { transferStore } from '../upload/transferStore';

interface WakeLockHandle {
  released: boolean;
  release(): Promise<void>;
}

interface WakeLockApi {
  request(type: 'screen'): Promise<WakeLockHandle>;
}

function wakeLockApi(): WakeLockApi | null {
  const api = (navigator as Navigator & { wakeLock?: WakeLockApi }).wakeLock;
  return api && typeof api.request === 'function' ? api : null;
}

export function useScreenWakeLock(active: boolean): void {
  const lock = useRef<WakeLockHandle | null>(null);
  const requesting = useRef(false);
  const activeRef = useRef(active);
  activeRef.current = active;

  useEffect(() => {
    const request = async () => {
      const api = wakeLockApi();
      if (!api || requesting.current || (lock.current && !lock.current.released)) return;
      requesting.current = true;
      try {
        const granted = await api.request('screen');
        if (!activeRef.current) {
          // The batch ended while the request was in flight.
          await granted.release().catch(() => {});
          return;
        }
        lock.current = granted;
        transferStore.log('Screen wake lock enabled.', 'info');
      } catch {
        // Refused or unsupported: nothing to report.
      } finally {
        requesting.current = false;
      }
    };
    const release = async () => {
      const held = lock.current;
      lock.current = null;
      if (!held) return;
      try {
        await held.release();
        transferStore.log('Screen wake lock released.', 'info');
      } catch {
        // Already dropped by the platform.
      }
    };

    if (!active) {
      void release();
      return;
    }
    void request();
    // The platform drops the lock when the page is hidden; take a new one on return.
    const onVisible = () => {
      if (document.visibilityState === 'visible' && (!lock.current || lock.current.released)) {
        lock.current = null;
        void request();
      }
    };
    document.addEventListener('visibilitychange', onVisible);
    return () => document.removeEventListener('visibilitychange', onVisible);
  }, [active]);

  useEffect(
    () => () => {
      const held = lock.current;
      lock.current = null;
      if (held) void held.release().catch(() => {});
    },
    [],
  );
}
