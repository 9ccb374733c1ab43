import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('./native', () => import('./testing/nativeDouble'));

import { transferStore } from '../upload/transferStore';
import { useScreenWakeLock } from './useScreenWakeLock';

function Holder({ active }: { active: boolean }) {
  useScreenWakeLock(active);
  return null;
}

class FakeLock {
  released = false;
  release = vi.fn(async () => {
    this.released = true;
  });
}

let locks: FakeLock[];
let request: ReturnType<typeof vi.fn>;
let visibility: DocumentVisibilityState;
const messages = () => transferStore.currentLogs.map((e) => `${e.type}:${e.message}`);

beforeEach(() => {
  locks = [];
  transferStore.currentLogs.length = 0;
  request = vi.fn(async () => {
    const lock = new FakeLock();
    locks.push(lock);
    return lock;
  });
  Object.defineProperty(navigator, 'wakeLock', { value: { request }, configurable: true });
  visibility = 'visible';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  Reflect.deleteProperty(navigator, 'wakeLock');
});

describe('screen wake lock', () => {
  it('holds a lock while the batch is active and logs taking and releasing it', async () => {
    const { rerender } = render(<Holder active={false} />);
    expect(request).not.toHaveBeenCalled();
    rerender(<Holder active />);
    await act(async () => {});
    expect(request).toHaveBeenCalledWith('screen');
    rerender(<Holder active={false} />);
    await act(async () => {});
    expect(locks[0].release).toHaveBeenCalled();
    expect(messages()).toEqual(['info:Screen wake lock enabled.', 'info:Screen wake lock released.']);
  });

  it('takes a new lock when the page returns after the platform dropped it, never two at once', async () => {
    render(<Holder active />);
    await act(async () => {});
    await act(async () => document.dispatchEvent(new Event('visibilitychange')));
    expect(request).toHaveBeenCalledTimes(1);
    locks[0].released = true;
    visibility = 'hidden';
    await act(async () => document.dispatchEvent(new Event('visibilitychange')));
    expect(request).toHaveBeenCalledTimes(1);
    visibility = 'visible';
    await act(async () => document.dispatchEvent(new Event('visibilitychange')));
    expect(request).toHaveBeenCalledTimes(2);
  });

  it('logs nothing when the lock is refused or unsupported, and releases on unmount', async () => {
    request.mockRejectedValueOnce(new Error('NotAllowedError'));
    const { rerender, unmount } = render(<Holder active />);
    await act(async () => {});
    expect(messages()).toEqual([]);
    rerender(<Holder active={false} />);
    rerender(<Holder active />);
    await act(async () => {});
    unmount();
    expect(locks[0].release).toHaveBeenCalled();

    Reflect.deleteProperty(navigator, 'wakeLock');
    render(<Holder active />);
    await act(async () => {});
    expect(request).toHaveBeenCalledTimes(2);
  });
});
