// The theme object every screen receives, rebuilt from `darkMode` on each render.

export interface Theme {
  bg: string;
  text: string;
  footerBg: string;
  borderColor: string;
  inputBg: string;
  inputBorder: string;
  tabInactive: string;
  cardBg: string;
  cardHover: string;
  highlight: string;
  modalOverlay: string;
  radiusSm: string;
  radiusMd: string;
  radiusLg: string;
  shadowCard: string;
  sidebarBg: string;
  sidebarActiveBg: string;
  sidebarIconInactive: string;
  accent: string;
  statusSafe: string;
  statusWarning: string;
  statusDanger: string;
}

const shared = {
  highlight: '#007bff',
  modalOverlay: 'rgba(0, 0, 0, 0.7)',
  radiusSm: '8px',
  radiusMd: '12px',
  radiusLg: '18px',
};

const status = { statusSafe: '#27ae60', statusWarning: '#f1c40f', statusDanger: '#e74c3c' };

export const DARK_THEME: Theme = {
  bg: '#1e1e1e',
  text: '#e0e0e0',
  footerBg: '#252526',
  borderColor: '#444444',
  inputBg: '#333333',
  inputBorder: '#555',
  tabInactive: '#888',
  cardBg: '#2d2d30',
  cardHover: '#3e3e42',
  ...shared,
  shadowCard: '0 4px 16px rgba(0, 0, 0, 0.4)',
  sidebarBg: '#181818',
  sidebarActiveBg: '#007bff',
  sidebarIconInactive: '#6e6e73',
  accent: '#007bff',
  ...status,
};

export const LIGHT_THEME: Theme = {
  bg: '#ffffff',
  text: '#333333',
  footerBg: '#f5f5f7',
  borderColor: '#e0e0e0',
  inputBg: '#fff',
  inputBorder: '#ccc',
  tabInactive: '#999',
  cardBg: '#ffffff',
  cardHover: '#f0f0f0',
  ...shared,
  shadowCard: '0 4px 16px rgba(0, 0, 0, 0.08)',
  sidebarBg: '#f0f0f2',
  sidebarActiveBg: '#007bff',
  sidebarIconInactive: '#8e8e93',
  accent: '#007bff',
  ...status,
};

export function makeTheme(darkMode: boolean): Theme {
  return darkMode ? DARK_THEME : LIGHT_THEME;
}

/** The variables the global style sheet reads, set on the root container. */
export function themeCssVariables(theme: Theme, darkMode: boolean): Record<string, string> {
  return {
    '--btn-bg': darkMode ? '#3e3e42' : '#f0f0f0',
    '--btn-hover': darkMode ? '#505055' : '#e0e0e0',
    '--theme-text': theme.text,
    '--theme-border': theme.borderColor,
    '--theme-input-bg': theme.inputBg,
    '--theme-input-border': theme.inputBorder,
    '--card-bg': theme.cardBg,
    '--card-hover': theme.cardHover,
    '--calendar-invert': darkMode ? 'invert(1)' : 'none',
  };
}
