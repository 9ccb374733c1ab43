import type { ReactNode } from 'react';
import type { Theme } from '../theme/theme';

export interface ToggleRowProps {
  children: ReactNode;
  checked: boolean;
  onChange(): void;
  description?: string;
  theme: Theme;
  darkMode: boolean;
}

/** A switch row: the whole row is one label, so a click anywhere flips it. */
export function ToggleRow({ children, checked, onChange, description, theme, darkMode }: ToggleRowProps) {
  return (
    <label
      style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: 12, padding: '8px 0', cursor: 'pointer' }}
    >
      <span style={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
        <span>{children}</span>
        {description && <span style={{ fontSize: '0.8rem', color: theme.tabInactive }}>{description}</span>}
      </span>
      <input
        type="checkbox"
        role="switch"
        checked={checked}
        onChange={onChange}
        style={{ position: 'absolute', opacity: 0, width: 1, height: 1, margin: 0, pointerEvents: 'none' }}
      />
      <span
        aria-hidden="true"
        style={{
          position: 'relative',
          flexShrink: 0,
          width: 50,
          height: 30,
          borderRadius: 15,
          background: checked ? '#34c759' : darkMode ? '#3a3a3c' : '#e5e5ea',
          transition: 'background-color 0.2s',
        }}
      >
        <span
          style={{
            position: 'absolute',
            top: 2,
            left: checked ? 22 : 2,
            width: 26,
            height: 26,
            borderRadius: '50%',
            background: '#ffffff',
            boxShadow: '0 1px 3px rgba(0, 0, 0, 0.3)',
            transition: 'left 0.2s cubic-bezier(0.2, 0.8, 0.4, 1.2)',
          }}
        />
      </span>
    </label>
  );
}
