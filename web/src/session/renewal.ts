// The one renewal path for every calendar call of every screen: a call that
// fails on its token renews the access token once and runs once more. Renewals
// are single-flight, so screens that fail together share one token request.
import { isTokenError } from './tokenError';
import { type RefreshOutcome, renewAccessToken } from './tokenRefresh';

/** The renewal was refused: the session has been signed out. */
export class SessionExpiredError extends Error {}

const RENEWAL_MESSAGES = {
  start: '🔄 Access token expired. Attempting silent refresh...',
  success: '✅ Token refreshed silently! Reconnecting...',
};

let running: Promise<RefreshOutcome> | null = null;
// Counts the renewals that stored a new token; a call notes it when sent.
let renewedCount = 0;

function renewOnce(): Promise<RefreshOutcome> {
  if (!running) {
    running = renewAccessToken(RENEWAL_MESSAGES).then((outcome) => {
      if (outcome === 'refreshed') renewedCount++;
      running = null;
      return outcome;
    });
  }
  return running;
}

async function refused(onRefused: () => Promise<void> | void): Promise<never> {
  await onRefused();
  throw new SessionExpiredError('The sign-in has expired.');
}

/**
 * Runs `call`; on a token-type failure renews (or joins the renewal running,
 * or uses one that finished since the call was sent) and runs it once more.
 * A refused renewal, or a retry refused on its token again, runs `onRefused`
 * and rejects with SessionExpiredError; an unreachable token endpoint rejects
 * with the call's own error and keeps the session.
 */
export async function callWithRenewal<T>(call: () => Promise<T>, options: { onRefused: () => Promise<void> | void }): Promise<T> {
  const renewedWhenSent = renewedCount;
  try {
    return await call();
  } catch (error) {
    if (!isTokenError(error)) throw error;
    if (running || renewedCount === renewedWhenSent) {
      const outcome = await renewOnce();
      if (outcome === 'failed') return refused(options.onRefused);
      if (outcome === 'unreachable') throw error;
    }
  }
  try {
    return await call();
  } catch (error) {
    if (isTokenError(error)) return refused(options.onRefused);
    throw error;
  }
}
