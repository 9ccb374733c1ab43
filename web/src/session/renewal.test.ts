import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { RefreshOutcome } from './tokenRefresh';

const refresh = vi.hoisted(() => ({ renewAccessToken: vi.fn() }));
vi.mock('./tokenRefresh', () => refresh);

import { deferred } from '../app/testing/deferred';
import { callWithRenewal, SessionExpiredError } from './renewal';

const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

const EXPIRED = 'Google API Error: 401 Unauthorized';

/** A call that answers from a queue of outcomes, one per attempt. */
function scriptedCall(...answers: Array<() => Promise<string>>) {
  const call = vi.fn(() => {
    const next = answers.shift();
    return next ? next() : Promise.reject(new Error('unexpected attempt'));
  });
  return call;
}
const rejects = (error: unknown) => () => Promise.reject(error);
const answers = (value: string) => () => Promise.resolve(value);

beforeEach(() => {
  refresh.renewAccessToken.mockReset();
});

describe('callWithRenewal', () => {
  it('passes answers and other failures through without renewing', async () => {
    const onRefused = vi.fn();
    await expect(callWithRenewal(scriptedCall(answers('ok')), { onRefused })).resolves.toBe('ok');
    await expect(callWithRenewal(scriptedCall(rejects('Google API Error: 500 Backend Error')), { onRefused })).rejects.toBe(
      'Google API Error: 500 Backend Error',
    );
    expect(refresh.renewAccessToken).not.toHaveBeenCalled();
    expect(onRefused).not.toHaveBeenCalled();
  });

  it('renews once on a token failure and retries the call once', async () => {
    refresh.renewAccessToken.mockResolvedValue('refreshed');
    const call = scriptedCall(rejects(new Error(EXPIRED)), answers('fresh'));
    await expect(callWithRenewal(call, { onRefused: vi.fn() })).resolves.toBe('fresh');
    expect(call).toHaveBeenCalledTimes(2);
    expect(refresh.renewAccessToken).toHaveBeenCalledTimes(1);
  });

  it('lets calls that fail together share one renewal', async () => {
    const renewal = deferred<RefreshOutcome>();
    refresh.renewAccessToken.mockReturnValue(renewal.promise);
    const first = callWithRenewal(scriptedCall(rejects(EXPIRED), answers('one')), { onRefused: vi.fn() });
    const second = callWithRenewal(scriptedCall(rejects('invalid_grant'), answers('two')), { onRefused: vi.fn() });
    await flush();
    expect(refresh.renewAccessToken).toHaveBeenCalledTimes(1);
    renewal.resolve('refreshed');
    await expect(Promise.all([first, second])).resolves.toEqual(['one', 'two']);
    expect(refresh.renewAccessToken).toHaveBeenCalledTimes(1);
  });

  it('retries without renewing when a renewal finished after the call was sent', async () => {
    refresh.renewAccessToken.mockResolvedValue('refreshed');
    const slowFailure = deferred<string>();
    const slow = scriptedCall(() => slowFailure.promise, answers('slow'));
    const slowCall = callWithRenewal(slow, { onRefused: vi.fn() });
    await expect(callWithRenewal(scriptedCall(rejects(EXPIRED), answers('quick')), { onRefused: vi.fn() })).resolves.toBe('quick');
    slowFailure.reject(EXPIRED);
    await expect(slowCall).resolves.toBe('slow');
    expect(refresh.renewAccessToken).toHaveBeenCalledTimes(1);

    // A call sent after that renewal renews again when it fails on its token.
    await expect(callWithRenewal(scriptedCall(rejects(EXPIRED), answers('later')), { onRefused: vi.fn() })).resolves.toBe('later');
    expect(refresh.renewAccessToken).toHaveBeenCalledTimes(2);
  });

  it('signs out once and rejects with SessionExpiredError when the renewal is refused', async () => {
    refresh.renewAccessToken.mockResolvedValue('failed');
    const onRefused = vi.fn(async () => {});
    const call = scriptedCall(rejects(EXPIRED));
    await expect(callWithRenewal(call, { onRefused })).rejects.toBeInstanceOf(SessionExpiredError);
    expect(onRefused).toHaveBeenCalledTimes(1);
    expect(call).toHaveBeenCalledTimes(1);
  });

  it('signs out when the retry is refused on its token again, without a second renewal', async () => {
    refresh.renewAccessToken.mockResolvedValue('refreshed');
    const onRefused = vi.fn();
    const call = scriptedCall(rejects(EXPIRED), rejects(EXPIRED));
    await expect(callWithRenewal(call, { onRefused })).rejects.toBeInstanceOf(SessionExpiredError);
    expect(refresh.renewAccessToken).toHaveBeenCalledTimes(1);
    expect(onRefused).toHaveBeenCalledTimes(1);
  });

  it('keeps the session and rejects with the original error when the token endpoint is unreachable', async () => {
    refresh.renewAccessToken.mockResolvedValue('unreachable');
    const onRefused = vi.fn();
    const original = new Error(EXPIRED);
    const call = scriptedCall(rejects(original));
    await expect(callWithRenewal(call, { onRefused })).rejects.toBe(original);
    expect(onRefused).not.toHaveBeenCalled();
    expect(call).toHaveBeenCalledTimes(1);
  });

  it('passes a retry failure of another kind through', async () => {
    refresh.renewAccessToken.mockResolvedValue('refreshed');
    const onRefused = vi.fn();
    await expect(callWithRenewal(scriptedCall(rejects(EXPIRED), rejects('Event not found')), { onRefused })).rejects.toBe('Event not found');
    expect(onRefused).not.toHaveBeenCalled();
  });
});
