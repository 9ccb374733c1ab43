import { describe, expect, it } from 'vitest';
import { parseSpeedLimit, settingsPlatform } from './platform';

const throws = () => {
  throw new Error('no os type');
};
const IPHONE = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)';
const IPAD = 'Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)';
const MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)';

describe('settings platform check', () => {
  it.each([
    [() => 'ios', IPHONE, 0, true, 'iOS'],
    [() => 'ios', IPAD, 0, true, 'iPadOS'],
    [() => 'ios', MAC, 5, true, 'iPadOS'],
    [() => 'android', '', 0, true, 'Android'],
    [() => 'linux', IPHONE, 0, false, 'Linux'],
    [() => 'windows', '', 0, false, 'Windows'],
    [() => 'macos', '', 0, false, 'macOS'],
    [() => 'freebsd', '', 0, false, 'your computer'],
    [throws, MAC, 5, true, 'iPadOS'],
    [throws, IPHONE, 0, true, 'iOS'],
    [throws, 'Mozilla/5.0 (Linux; Android 14)', 0, true, 'Android'],
    [throws, 'Mozilla/5.0 (Windows NT 10.0; Win64)', 0, false, 'Windows'],
    [throws, MAC, 0, false, 'macOS'],
    [throws, 'Mozilla/5.0 (X11; Linux x86_64)', 0, false, 'Linux'],
    [throws, 'curl/8', 0, false, 'your computer'],
  ])('%#: %s', (os, ua, touch, isMobile, name) => {
    expect(settingsPlatform(os, ua, touch)).toEqual({ isMobile, name });
  });

  it.each([
    ['', 0],
    ['2.5', 2.5],
    ['-3', -3],
    ['abc', 0],
  ])('speed field "%s" gives %d', (text, value) => {
    expect(parseSpeedLimit(text)).toBe(value);
  });
});
