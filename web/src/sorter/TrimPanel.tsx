// In and out points of a video trim.
import { X } from 'lucide-react';
import type { Theme } from '../theme/theme';
import { formatTimecode } from './timecode';

export interface TrimPoints {
  inPoint: number;
  outPoint: number;
  duration: number;
}

export interface TrimPanelProps {
  theme: Theme;
  points: TrimPoints;
  trimming: boolean;
  onSetIn: () => void;
  onSetOut: () => void;
  onTrim: () => void;
  onClose: () => void;
}

export function TrimPanel({ theme, points, trimming, onSetIn, onSetOut, onTrim, onClose }: TrimPanelProps) {
  const { inPoint, outPoint, duration } = points;
  const button = { padding: '6px 12px', borderRadius: theme.radiusSm, border: 'none', cursor: 'pointer' };
  return (
    <div role="group" aria-label="Trim" style={{ display: 'flex', alignItems: 'center', gap: 16, color: '#fff', flexWrap: 'wrap' }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
        <span>IN</span>
        <span data-testid="trim-in">{formatTimecode(inPoint)}</span>
        <button type="button" style={button} onClick={onSetIn}>
          [ Set In
        </button>
      </div>
      <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 2 }}>
        <button
          type="button"
          style={{ ...button, background: theme.accent, color: '#fff' }}
          disabled={trimming || !(inPoint < outPoint) || duration === 0}
          onClick={onTrim}
        >
          {trimming ? 'Processing...' : 'Trim & Save'}
        </button>
        <small style={{ color: theme.tabInactive }}>Keeps {formatTimecode(outPoint - inPoint)}</small>
      </div>
      <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
        <span>OUT</span>
        <span data-testid="trim-out">{formatTimecode(outPoint)}</span>
        <button type="button" style={button} onClick={onSetOut}>
          Set Out ]
        </button>
      </div>
      <button type="button" title="Close Trim" onClick={onClose} style={{ ...button, background: 'transparent', color: '#fff' }}>
        <X size={16} />
      </button>
    </div>
  );
}
