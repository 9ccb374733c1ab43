import { describe, expect, it } from 'vitest';
import { isTokenError } from './tokenError';

describe('token-type errors', () => {
  it.each([
    ['Google API Error: Bad Request 401 Unauthorized', true],
    ['Google API Error: Token retrieval failed: Internal OAuth flow is disabled.', true],
    ['Auth build error: expected value at line 1', true],
    ['HTTP 403 FORBIDDEN', true],
    ['invalid_grant', true],
    ['Request had UNAUTHENTICATED credentials', true],
    ['The access credential EXPIRED', true],
    ['Google API Error: 500 Backend Error', false],
    ['SLOW_NETWORK', false],
    ['Command fetch_calendar_json is not built yet', false],
  ])('%s → %s', (text, expected) => {
    expect(isTokenError(text)).toBe(expected);
    expect(isTokenError(new Error(text))).toBe(expected);
  });
});
