import type { Theme } from '../theme/theme';
import { SIDEBAR_TABS } from './tabIcons';
import type { TabKey } from './tabs';

export interface SidebarProps {
  activeTab: string;
  onSelect(key: TabKey): void;
  theme: Theme;
}

/** The desktop navigation: one icon button per tab, its label as tooltip. */
export function Sidebar({ activeTab, onSelect, theme }: SidebarProps) {
  return (
    <nav
      aria-label="Main navigation"
      style={{
        width: 72,
        flexShrink: 0,
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        gap: 12,
        paddingTop: 16,
        background: theme.sidebarBg,
        borderRight: `1px solid ${theme.borderColor}`,
      }}
    >
      {SIDEBAR_TABS.map(({ key, label, icon: Icon }) => {
        const active = key === activeTab;
        return (
          <button
            key={key}
            type="button"
            title={label}
            aria-label={label}
            aria-current={active ? 'page' : undefined}
            onClick={() => onSelect(key)}
            style={{
              width: 44,
              height: 44,
              padding: 0,
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
              borderRadius: theme.radiusMd,
              border: 'none',
              background: active ? theme.sidebarActiveBg : 'transparent',
              boxShadow: active ? theme.shadowCard : 'none',
            }}
          >
            <Icon size={20} color={active ? '#ffffff' : theme.sidebarIconInactive} />
          </button>
        );
      })}
    </nav>
  );
}
