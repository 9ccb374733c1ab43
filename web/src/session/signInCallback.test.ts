import { describe, expect, it } from 'vitest';
import { parseSignInCallback, signInPageUrl } from './signInCallback';

describe('sign-in callback', () => {
  it.each([
    ['hdlhelper://auth', 'No query string in callback URL'],
    ['hdlhelper://auth?', 'No query string in callback URL'],
    ['hdlhelper://auth?token=r&access=a', 'Tokens missing from callback URL'],
    ['hdlhelper://auth?token=r&email=e%40x.net', 'Tokens missing from callback URL'],
    ['hdlhelper://auth?access=a&email=e%40x.net', 'Tokens missing from callback URL'],
    ['hdlhelper://auth?token=&access=a&email=e%40x.net', 'Tokens missing from callback URL'],
  ])('%s fails with "%s"', (url, text) => {
    expect(() => parseSignInCallback(url)).toThrow(text);
  });

  it.each([
    [
      'http://127.0.0.1:3456/?token=r1&access=a1&email=pat%40firm.net&firstName=Pat&lastName=Lee',
      { refreshToken: 'r1', accessToken: 'a1', email: 'pat@firm.net', firstName: 'Pat', lastName: 'Lee' },
    ],
    [
      'hdlhelper://auth?token=r2&access=a2&email=pat%40firm.net&firstName=Pat',
      { refreshToken: 'r2', accessToken: 'a2', email: 'pat@firm.net', firstName: 'Pat', lastName: '' },
    ],
    [
      // Only the text up to a second "?" is the query.
      'hdlhelper://auth?token=r3&access=a3&email=x%40y.z?firstName=Ignored',
      { refreshToken: 'r3', accessToken: 'a3', email: 'x@y.z', firstName: '', lastName: '' },
    ],
  ])('%s', (url, expected) => {
    expect(parseSignInCallback(url)).toEqual(expected);
  });

  it('builds the sign-in page with the encoded machine id, and the loopback flag only when asked', () => {
    expect(signInPageUrl('https://notify.example.net/', 'id 1&2', false)).toBe(
      'https://notify.example.net/auth/google?user=id%201%262',
    );
    expect(signInPageUrl('https://notify.example.net', 'abc', true)).toBe(
      'https://notify.example.net/auth/google?user=abc&flow=loopback',
    );
  });
});
