// The header buttons of the upload screen's panes.
import { CloudUpload } from 'lucide-react';
import type { ReactNode } from 'react';
import type { Theme } from '../theme/theme';
import { type QuickPlace, isDrivePlace } from './quickAccess';

export interface ActionButtonProps {
  title: string;
  icon: ReactNode;
  onClick: () => void;
  disabled: boolean;
  isMobile: boolean;
  /** Text beside the icon (" Upload (2)"); without it the title names the button. */
  label?: string;
  /** A filled button in this colour. */
  fill?: string;
}

export function ActionButton({ title, icon, onClick, disabled, isMobile, label, fill }: ActionButtonProps) {
  return (
    <button
      type="button"
      title={label ? undefined : title}
      aria-label={label ? undefined : title}
      disabled={disabled}
      onClick={onClick}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 4,
        padding: isMobile ? '8px 10px' : '4px 8px',
        ...(fill ? { background: fill, color: '#fff' } : {}),
      }}
    >
      {icon}
      {label}
    </button>
  );
}

/** The desktop selector of home folders and drives. */
export function QuickAccessSelect({ places, disabled, onChoose }: { places: QuickPlace[]; disabled: boolean; onChoose: (path: string) => void }) {
  const group = (label: string, drives: boolean) => (
    <optgroup label={label}>
      {places
        .filter((place) => isDrivePlace(place.path) === drives)
        .map((place) => (
          <option key={place.path} value={place.path}>
            {place.label}
          </option>
        ))}
    </optgroup>
  );
  return (
    <select aria-label="Quick Access" value="" disabled={disabled} onChange={(event) => onChoose(event.target.value)} style={{ maxWidth: 140 }}>
      <option value="" disabled>
        Quick Access...
      </option>
      {group('Quick Folders', false)}
      {group('Drives & Volumes', true)}
    </select>
  );
}

export interface ExternalUploadMenuProps {
  open: boolean;
  onToggle: () => void;
  onPick: (directory: boolean) => void;
  disabled: boolean;
  iconSize: number;
  theme: Theme;
}

/** The desktop " Upload..." button with its " File" / " Folder" menu. */
export function ExternalUploadMenu({ open, onToggle, onPick, disabled, iconSize, theme }: ExternalUploadMenuProps) {
  const item = (label: string, directory: boolean) => (
    <button type="button" role="menuitem" onClick={() => onPick(directory)} style={{ display: 'block', width: '100%' }}>
      {label}
    </button>
  );
  return (
    <div style={{ position: 'relative' }}>
      <button
        type="button"
        title="Pick External Item"
        disabled={disabled}
        onClick={onToggle}
        style={{ display: 'flex', alignItems: 'center', gap: 4, padding: '4px 8px' }}
      >
        <CloudUpload size={iconSize} /> Upload...
      </button>
      {open && (
        <div
          role="menu"
          style={{
            position: 'absolute',
            top: '100%',
            right: 0,
            zIndex: 20,
            background: theme.cardBg,
            border: `1px solid ${theme.borderColor}`,
            borderRadius: 6,
          }}
        >
          {item(' File', false)}
          {item(' Folder', true)}
        </div>
      )}
    </div>
  );
}
