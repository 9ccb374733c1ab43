// "Open with": the maps app for an address, on phones and tablets.
import type { Theme } from '../theme/theme';
import { appleMapsUrl, googleMapsUrl } from './links';
import { backdropStyle, OVERLAY_CLASS, stopClick, Z } from './modalStyles';
import { openUrl } from './native';
import { useModalFocus } from '../components/useModalFocus';
import { useRef } from 'react';

export interface MapsChooserProps {
  address: string;
  /** Clears the maps prompt. */
  onDone(): void;
  isMobile: boolean;
  theme: Theme;
}

export function MapsChooser({ address, onDone, isMobile, theme }: MapsChooserProps) {
  const modalRoot = useRef<HTMLDivElement>(null);
  useModalFocus(modalRoot, { onEscape: onDone });
  // The prompt clears after the attempt, also when opening fails.
  const open = (url: string) => {
    openUrl(url)
      .catch((error) => console.error('Failed to open maps url', error))
      .finally(onDone);
  };
  const choice = { width: '100%', padding: '12px', fontSize: 16, borderRadius: theme.radiusSm };
  return (
    <div className={OVERLAY_CLASS} style={backdropStyle(Z.maps, 'rgba(0,0,0,0.6)', isMobile)} onClick={onDone}>
      <div
        role="dialog"
        aria-label="Open with"
        ref={modalRoot}
        tabIndex={-1}
        aria-modal="true"
        onClick={stopClick}
        style={{
          width: '100%',
          maxWidth: 400,
          background: theme.bg,
          color: theme.text,
          padding: 16,
          display: 'flex',
          flexDirection: 'column',
          gap: 8,
          boxShadow: theme.shadowCard,
          borderRadius: isMobile ? `${theme.radiusLg} ${theme.radiusLg} 0 0` : theme.radiusLg,
          ...(isMobile ? { paddingBottom: 'calc(env(safe-area-inset-bottom) + 16px)' } : {}),
        }}
      >
        <h3 style={{ margin: '0 0 4px', textAlign: 'center' }}>Open with</h3>
        <button type="button" style={choice} onClick={() => open(appleMapsUrl(address))}>
          Apple Maps
        </button>
        <button type="button" style={choice} onClick={() => open(googleMapsUrl(address))}>
          Google Maps
        </button>
        <button
          type="button"
          style={{ ...choice, border: 'none', background: 'transparent', color: theme.tabInactive }}
          onClick={onDone}
        >
          Cancel
        </button>
      </div>
    </div>
  );
}
