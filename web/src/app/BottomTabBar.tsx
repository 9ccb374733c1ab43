import type { Theme } from '../theme/theme';
import { TAB_ICONS } from './tabIcons';
import { BOTTOM_TAB_KEYS, TAB_LABELS, type TabKey } from './tabs';

export interface BottomTabBarProps {
  activeTab: string;
  onSelect(key: TabKey): void;
  isOfflineMode: boolean;
  theme: Theme;
}

/** The mobile navigation; offline, only the calendar stays reachable. */
export function BottomTabBar({ activeTab, onSelect, isOfflineMode, theme }: BottomTabBarProps) {
  return (
    <nav
      aria-label="Main navigation"
      style={{
        display: 'flex',
        background: theme.footerBg,
        borderTop: `1px solid ${theme.borderColor}`,
        paddingBottom: 'calc(env(safe-area-inset-bottom) + 0.25rem)',
      }}
    >
      {BOTTOM_TAB_KEYS.map((key) => {
        const Icon = TAB_ICONS[key];
        const active = key === activeTab;
        const disabled = isOfflineMode && key !== 'calendar';
        return (
          <button
            key={key}
            type="button"
            aria-current={active ? 'page' : undefined}
            disabled={disabled}
            onClick={() => onSelect(key)}
            style={{
              flex: 1,
              display: 'flex',
              flexDirection: 'column',
              alignItems: 'center',
              gap: 2,
              padding: '6px 0',
              border: 'none',
              borderRadius: 0,
              background: active ? theme.accent : 'transparent',
              color: active ? '#ffffff' : theme.tabInactive,
              opacity: disabled ? 0.3 : 1,
            }}
          >
            <Icon size={20} color={active ? '#ffffff' : theme.tabInactive} />
            <span style={{ fontSize: '0.7rem', fontWeight: active ? 'bold' : 'normal' }}>{TAB_LABELS[key]}</span>
          </button>
        );
      })}
    </nav>
  );
}
