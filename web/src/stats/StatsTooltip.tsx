import type { MouseEvent } from 'react';
import type { Theme } from '../theme/theme';
import { statsPalette } from './palette';

export interface TooltipEntry {
  name?: string | number;
  value?: unknown;
  color?: string;
}

export interface StatsTooltipProps {
  active?: boolean;
  payload?: readonly TooltipEntry[];
  label?: string | number;
  isPinned?: boolean;
  onClose?: () => void;
  theme: Theme;
}

const showValue = (value: unknown) =>
  typeof value === 'number' && !Number.isInteger(value) ? value.toFixed(1) : String(value ?? '');

/** The figure box for both hovering and pinned months. */
export function StatsTooltip({ active, payload, label, isPinned, onClose, theme }: StatsTooltipProps) {
  if (!active || !payload || payload.length === 0) return null;
  const c = statsPalette(theme);
  const close = (e: MouseEvent) => {
    // The chart underneath would take the click as a new pin.
    e.stopPropagation();
    onClose?.();
  };
  return (
    <div
      role={isPinned ? 'dialog' : 'tooltip'}
      style={{
        background: c.card,
        border: `1px solid ${isPinned ? c.accent : c.border}`,
        boxShadow: isPinned ? '0 8px 24px rgba(0,0,0,0.45)' : '0 2px 8px rgba(0,0,0,0.25)',
        minWidth: 180,
        padding: '0.5rem 0.75rem',
        color: c.text,
        borderRadius: 6,
      }}
    >
      <div style={{ display: 'flex', justifyContent: 'space-between', fontWeight: 'bold', marginBottom: 4 }}>
        <span>{isPinned ? `📌 ${label}` : label}</span>
        {isPinned && (
          <button
            type="button"
            title="Close Pinned Stats"
            onClick={close}
            style={{ color: '#ff4d4d', background: 'none', border: 'none', cursor: 'pointer' }}
          >
            ✕
          </button>
        )}
      </div>
      {payload.map((entry, i) => (
        <div key={i}>
          <span style={{ color: entry.color }}>{entry.name}:</span> {showValue(entry.value)}
        </div>
      ))}
    </div>
  );
}
