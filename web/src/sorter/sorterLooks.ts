// Looks shared by the import panel, the side panel, the notes and the Save &
// Sort dialogs.
import type { CSSProperties } from 'react';
import type { Theme } from '../theme/theme';

export const IMPORT_PANEL_Z = 2000;
export const CONFIRM_Z = 2100;

export function overlayStyle(theme: Theme, zIndex: number): CSSProperties {
  return {
    position: 'fixed',
    inset: 0,
    zIndex,
    background: theme.modalOverlay,
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
  };
}

export function cardStyle(theme: Theme, extra: CSSProperties = {}): CSSProperties {
  return {
    background: theme.cardBg,
    color: theme.text,
    border: `1px solid ${theme.borderColor}`,
    borderRadius: theme.radiusLg,
    boxShadow: theme.shadowCard,
    outline: 'none',
    ...extra,
  };
}

export function smallButtonStyle(theme: Theme, extra: CSSProperties = {}): CSSProperties {
  return {
    display: 'inline-flex',
    alignItems: 'center',
    justifyContent: 'center',
    gap: 6,
    padding: '6px 10px',
    borderRadius: theme.radiusSm,
    border: 'none',
    background: theme.cardHover,
    color: theme.text,
    cursor: 'pointer',
    ...extra,
  };
}

export function actionButtonStyle(theme: Theme, background: string, extra: CSSProperties = {}): CSSProperties {
  return smallButtonStyle(theme, { padding: '10px 16px', background, color: '#ffffff', fontWeight: 600, ...extra });
}

/** A click on a card must not reach the overlay behind it. */
export function stopClick(event: { stopPropagation(): void }): void {
  event.stopPropagation();
}
