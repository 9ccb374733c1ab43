// One button per group the stack may join; its own group outlined.
import type { Theme } from '../theme/theme';

const GROUP_COLOURS: Record<string, { fill: string; outline: string }> = {
  'Sun Cover': { fill: '#ff9800', outline: '#da8300' },
  Reference: { fill: '#8e44ad', outline: '#7d3c98' },
};

export interface GroupButtonsProps {
  theme: Theme;
  groups: readonly string[];
  current: string;
  busy: boolean;
  onChoose: (group: string) => void;
}

export function GroupButtons({ theme, groups, current, busy, onChoose }: GroupButtonsProps) {
  return (
    <>
      {groups.map((group) => {
        const colours = GROUP_COLOURS[group] ?? { fill: theme.accent, outline: '#ffffff' };
        const own = group === current;
        return (
          <button
            key={group}
            type="button"
            aria-pressed={own}
            disabled={busy}
            onClick={() => onChoose(group)}
            style={{
              padding: '8px 14px',
              borderRadius: theme.radiusSm,
              cursor: busy ? 'default' : 'pointer',
              color: '#fff',
              fontWeight: 600,
              background: own ? 'transparent' : colours.fill,
              border: `2px solid ${own ? colours.outline : 'transparent'}`,
            }}
          >
            {group}
          </button>
        );
      })}
    </>
  );
}
