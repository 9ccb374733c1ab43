import type { Theme } from '../theme/theme';

export interface StatsPalette {
  bg: string;
  card: string;
  border: string;
  text: string;
  accent: string;
  success: string;
  warning: string;
  grey: string;
  red: string;
  purple: string;
}

export const statsPalette = (theme: Theme): StatsPalette => ({
  bg: theme.bg,
  card: theme.cardBg,
  border: theme.borderColor,
  text: theme.text,
  accent: theme.highlight,
  success: '#2ea043',
  warning: '#d29922',
  grey: '#8b949e',
  red: '#f85149',
  purple: '#bc8cff',
});

export const MONO_FONT = "'Courier New', Courier, monospace";
