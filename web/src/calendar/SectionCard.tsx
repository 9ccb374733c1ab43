// A titled card: the icon and title in the accent colour over its children.
import type { ReactNode } from 'react';
import type { Theme } from '../theme/theme';

export interface SectionCardProps {
  icon: ReactNode;
  title: string;
  theme: Theme;
  isMobile: boolean;
  children?: ReactNode;
}

export function SectionCard({ icon, title, theme, isMobile, children }: SectionCardProps) {
  const spacing = isMobile ? '1rem' : '0.8rem';
  return (
    <section
      aria-label={title}
      style={{
        background: theme.cardBg,
        borderRadius: theme.radiusMd,
        border: `1px solid ${theme.borderColor}`,
        display: 'flex',
        flexDirection: 'column',
        gap: spacing,
        padding: spacing,
      }}
    >
      <h3 style={{ margin: 0, color: theme.accent, fontSize: '0.95rem', display: 'flex', alignItems: 'center' }}>
        {icon}
        {'\u00a0'}
        {title}
      </h3>
      {children}
    </section>
  );
}
