// Styles the sorter's panels and buttons share.
import type { CSSProperties } from 'react';
import type { Theme } from '../theme/theme';

export function buttonStyle(theme: Theme, kind: 'plain' | 'accent' | 'danger' = 'plain'): CSSProperties {
  const background = kind === 'accent' ? theme.accent : kind === 'danger' ? theme.statusDanger : theme.cardHover;
  return {
    background,
    color: kind === 'plain' ? theme.text : '#fff',
    border: `1px solid ${kind === 'plain' ? theme.borderColor : background}`,
    borderRadius: theme.radiusSm,
    padding: '6px 12px',
    cursor: 'pointer',
    display: 'inline-flex',
    alignItems: 'center',
    gap: 6,
    fontSize: '0.9rem',
  };
}

/** One of the two side-by-side panels; dimmed and deaf to the pointer while busy. */
export function panelStyle(theme: Theme, busy: boolean): CSSProperties {
  return {
    flex: 1,
    minWidth: 0,
    minHeight: 0,
    display: 'flex',
    flexDirection: 'column',
    background: theme.cardBg,
    border: `1px solid ${theme.borderColor}`,
    borderRadius: theme.radiusMd,
    padding: 10,
    opacity: busy ? 0.6 : 1,
    pointerEvents: busy ? 'none' : 'auto',
  };
}
