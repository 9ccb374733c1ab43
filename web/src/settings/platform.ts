// The settings screen's own platform check: which layout, and the platform's name.

export interface SettingsPlatform {
  isMobile: boolean;
  name: string;
}

export const UNKNOWN_PLATFORM: SettingsPlatform = { isMobile: false, name: 'your computer' };

function iPadLike(userAgent: string, touchPoints: number): boolean {
  return userAgent.includes('iPad') || (userAgent.includes('Macintosh') && touchPoints > 0);
}

const DESKTOP_NAMES: Record<string, string> = { windows: 'Windows', macos: 'macOS', linux: 'Linux' };

export function settingsPlatform(readOsType: () => string, userAgent: string, touchPoints: number): SettingsPlatform {
  let os: string;
  try {
    os = readOsType();
  } catch {
    if (iPadLike(userAgent, touchPoints)) return { isMobile: true, name: 'iPadOS' };
    if (/iPhone|iPod/.test(userAgent)) return { isMobile: true, name: 'iOS' };
    if (userAgent.includes('Android')) return { isMobile: true, name: 'Android' };
    if (userAgent.includes('Win')) return { isMobile: false, name: 'Windows' };
    if (userAgent.includes('Mac')) return { isMobile: false, name: 'macOS' };
    if (userAgent.includes('Linux')) return { isMobile: false, name: 'Linux' };
    return UNKNOWN_PLATFORM;
  }
  if (os === 'android') return { isMobile: true, name: 'Android' };
  if (os === 'ios') return { isMobile: true, name: iPadLike(userAgent, touchPoints) ? 'iPadOS' : 'iOS' };
  return { isMobile: false, name: DESKTOP_NAMES[os] ?? UNKNOWN_PLATFORM.name };
}

/** A speed-limit field's value: a decimal number, or 0 when it gives none. */
export function parseSpeedLimit(text: string): number {
  const value = Number.parseFloat(text);
  return Number.isNaN(value) ? 0 : value;
}
