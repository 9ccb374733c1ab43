import { ChevronDown, type LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import type { Theme } from '../theme/theme';
import type { OpenSections, SectionKey } from './search';

export interface SettingsSectionProps {
  sectionKey: SectionKey;
  title: string;
  theme: Theme;
  isMobile: boolean;
  openSections: OpenSections;
  toggleSection(key: SectionKey): void;
  sectionIcons: Record<SectionKey, LucideIcon>;
  children: ReactNode;
}

/** A collapsible card; its children exist only while it is open. */
export function SettingsSection(props: SettingsSectionProps) {
  const { sectionKey, title, theme, isMobile, openSections, toggleSection, sectionIcons, children } = props;
  const open = openSections[sectionKey];
  const Icon = sectionIcons[sectionKey];
  return (
    <section
      className="app-card"
      data-section={sectionKey}
      style={{
        background: theme.cardBg,
        border: `1px solid ${theme.borderColor}`,
        borderRadius: isMobile ? theme.radiusLg : theme.radiusMd,
        overflow: 'hidden',
      }}
    >
      <button
        type="button"
        aria-expanded={open}
        onClick={() => toggleSection(sectionKey)}
        style={{
          width: '100%',
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'space-between',
          padding: '12px 16px',
          border: 'none',
          borderRadius: 0,
          background: 'transparent',
          fontSize: '1rem',
          fontWeight: 600,
        }}
      >
        <span style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
          <Icon size={18} /> {title}
        </span>
        <ChevronDown size={18} style={{ transform: open ? 'rotate(180deg)' : 'none', transition: 'transform 0.3s' }} />
      </button>
      {open && <div style={{ padding: '0 16px 12px' }}>{children}</div>}
    </section>
  );
}
