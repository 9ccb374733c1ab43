import { describe, expect, it } from 'vitest';
import { chooseStartTab, detectMobile, servedTab } from './tabs';

describe('start tab', () => {
  it.each([
    // stored default, remembered, mobile → defaultTab, activeTab
    { stored: null, remembered: 'upload', mobile: false, defaultTab: null, active: null },
    { stored: null, remembered: 'sorter', mobile: true, defaultTab: null, active: null },
    { stored: 'upload', remembered: 'stats', mobile: false, defaultTab: 'upload', active: 'upload' },
    { stored: 'generator', remembered: null, mobile: false, defaultTab: 'sorter', active: 'sorter' },
    { stored: 'sorter', remembered: null, mobile: true, defaultTab: 'generator', active: 'generator' },
    { stored: 'upload', remembered: 'stats', mobile: true, defaultTab: 'upload', active: 'stats' },
    { stored: 'upload', remembered: 'sorter', mobile: true, defaultTab: 'upload', active: 'generator' },
    { stored: 'availability', remembered: 'stats', mobile: false, defaultTab: 'availability', active: 'calendar' },
    { stored: 'nonsense', remembered: null, mobile: true, defaultTab: 'nonsense', active: 'calendar' },
    { stored: 'upload', remembered: 'availability', mobile: true, defaultTab: 'upload', active: 'calendar' },
  ])('stored $stored, remembered $remembered, mobile $mobile', ({ stored, remembered, mobile, defaultTab, active }) => {
    expect(chooseStartTab({ storedDefaultTab: stored, rememberedTab: remembered, isMobile: mobile })).toEqual({
      defaultTab,
      activeTab: active,
    });
  });

  it('opens the calendar for a remembered key that no screen serves', () => {
    expect(servedTab('stats')).toBe('stats');
    expect(servedTab('availability')).toBe('calendar');
    expect(servedTab(null)).toBe('calendar');
  });
});

describe('mobile detection', () => {
  const throws = () => {
    throw new Error('no os type');
  };
  it.each([
    { os: () => 'ios', ua: 'Mozilla/5.0 (X11; Linux x86_64)', touch: 0, mobile: true },
    { os: () => 'android', ua: '', touch: 0, mobile: true },
    { os: () => 'linux', ua: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', touch: 5, mobile: false },
    { os: () => 'macos', ua: '', touch: 0, mobile: false },
    { os: throws, ua: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', touch: 0, mobile: true },
    { os: throws, ua: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)', touch: 5, mobile: true },
    { os: throws, ua: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)', touch: 0, mobile: false },
    { os: throws, ua: 'Mozilla/5.0 (Linux; Android 14)', touch: 5, mobile: true },
    { os: throws, ua: 'Mozilla/5.0 (X11; Linux x86_64)', touch: 0, mobile: false },
  ])('$ua with $touch touch points', ({ os, ua, touch, mobile }) => {
    expect(detectMobile(os, ua, touch)).toBe(mobile);
  });
});
