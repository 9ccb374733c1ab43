// The capture apps of the side menu: each opened by its URL scheme on phones
// and tablets, its web page on desktop and as the fallback.
import { Globe, House, Plane, Ruler, type LucideIcon } from 'lucide-react';

export interface Shortcut {
  name: string;
  icon: LucideIcon;
  mobileUrl: string;
  desktopUrl: string;
}

// The web addresses are deployment values; the app schemes are fixed.
export const SHORTCUT_KEYS = {
  floorPlanMobile: 'shortcut_floor_plan_app_url',
  floorPlanDesktop: 'shortcut_floor_plan_site_url',
  airControlDesktop: 'shortcut_air_control_web_url',
  scanDesktop: 'shortcut_3d_scan_site_url',
  homeTourDesktop: 'shortcut_3d_home_page_url',
} as const;

/** `SHORTCUTS`, with the web addresses read through `value`. */
export function buildShortcuts(value: (key: string) => string): Shortcut[] {
  return [
    {
      name: 'CubiCasa',
      icon: Ruler,
      mobileUrl: value(SHORTCUT_KEYS.floorPlanMobile),
      desktopUrl: value(SHORTCUT_KEYS.floorPlanDesktop),
    },
    { name: 'Air Control', icon: Plane, mobileUrl: 'aloft-aircontrol://', desktopUrl: value(SHORTCUT_KEYS.airControlDesktop) },
    {
      name: 'Matterport',
      icon: Globe,
      mobileUrl: 'com.matterport.MatterScan://',
      desktopUrl: value(SHORTCUT_KEYS.scanDesktop),
    },
    {
      name: 'Zillow 3D Home',
      icon: House,
      mobileUrl: 'com.zillow.CaptureApp://',
      desktopUrl: value(SHORTCUT_KEYS.homeTourDesktop),
    },
  ];
}

/** What `open_app_url` receives for a shortcut on this layout. */
export function shortcutTarget(shortcut: Shortcut, isMobile: boolean): { url: string; fallbackUrl: string } {
  return { url: isMobile ? shortcut.mobileUrl : shortcut.desktopUrl, fallbackUrl: shortcut.desktopUrl };
}
