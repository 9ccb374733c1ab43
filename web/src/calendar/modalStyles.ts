// Shared looks of the calendar's overlays.
import type { CSSProperties } from 'react';
import type { Theme } from '../theme/theme';

/** Every backdrop of the calendar screen carries this class: the search box ignores presses inside it. */
export const OVERLAY_CLASS = 'calendar-modal-overlay';

export const Z = {
  dropdown: 1000,
  details: 1000,
  notes: 1100,
  maps: 1200,
  priceSheet: 1300,
  availability: 1300,
  safetyMatrix: 1500,
  sideMenu: 3000,
  edgeStrip: 100,
} as const;

export function backdropStyle(zIndex: number, background: string, alignBottom: boolean): CSSProperties {
  return {
    position: 'fixed',
    inset: 0,
    zIndex,
    background,
    display: 'flex',
    alignItems: alignBottom ? 'flex-end' : 'center',
    justifyContent: 'center',
  };
}

/** A backdrop that fades with its sheet and takes taps only while shown. */
export function fadingBackdropStyle(zIndex: number, background: string, alignBottom: boolean, visible: boolean): CSSProperties {
  return {
    ...backdropStyle(zIndex, background, alignBottom),
    opacity: visible ? 1 : 0,
    pointerEvents: visible ? 'auto' : 'none',
    transition: 'opacity 0.3s ease',
  };
}

/** The panel of a sheet: a column in the page colours that clips its scrolling body. */
export function sheetPanelStyle(theme: Theme): CSSProperties {
  return {
    display: 'flex',
    flexDirection: 'column',
    overflow: 'hidden',
    background: theme.bg,
    color: theme.text,
    boxShadow: theme.shadowCard,
  };
}

/** The drag handle at the top of a bottom sheet. */
export function dragHandleStyle(theme: Theme): CSSProperties {
  return {
    width: 36,
    height: 4,
    borderRadius: 2,
    background: theme.tabInactive,
    opacity: 0.4,
    margin: '0 auto 8px',
  };
}

/** A sheet's header: the footer colour over a bottom border. */
export function sheetHeaderStyle(theme: Theme): CSSProperties {
  return {
    background: theme.footerBg,
    borderBottom: `1px solid ${theme.borderColor}`,
    padding: '12px 16px',
    touchAction: 'none',
  };
}

export const stopClick = (e: { stopPropagation(): void }) => e.stopPropagation();
