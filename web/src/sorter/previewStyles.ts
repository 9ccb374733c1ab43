// Looks shared by the previewer's controls on its dark overlay.
import type { CSSProperties } from 'react';
import type { Theme } from '../theme/theme';

/** A small translucent icon button. */
export function overlayButton(theme: Theme): CSSProperties {
  return {
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    gap: 6,
    background: 'rgba(255, 255, 255, 0.12)',
    border: 'none',
    color: '#fff',
    borderRadius: theme.radiusSm,
    padding: 6,
    cursor: 'pointer',
  };
}

/** A labelled action button of the bottom area. */
export function overlayAction(theme: Theme): CSSProperties {
  return { ...overlayButton(theme), padding: '8px 12px' };
}
