// The previewer's header tools for pictures: zoom, and the exposure stepper of a bracket.
import { ChevronDown, ChevronUp, ZoomIn, ZoomOut } from 'lucide-react';
import type { Theme } from '../theme/theme';
import { overlayButton } from './previewStyles';
import { ZOOM_MAX, ZOOM_MIN } from './previewSteps';

export interface PictureToolsProps {
  theme: Theme;
  zoom: number;
  onZoom: (direction: 'in' | 'out') => void;
  /** Exposure position and count; the stepper shows only for more than one. */
  exposureIndex: number;
  exposureCount: number;
  onStepExposure: (direction: 'next' | 'prev') => void;
}

export function PictureTools({ theme, zoom, onZoom, exposureIndex, exposureCount, onStepExposure }: PictureToolsProps) {
  const button = overlayButton(theme);
  return (
    <div role="toolbar" aria-label="Picture tools" style={{ display: 'flex', alignItems: 'center', gap: 6, color: '#fff' }}>
      <button type="button" title="Zoom Out (-)" style={{ ...button, opacity: zoom <= ZOOM_MIN ? 0.4 : 1 }} onClick={() => onZoom('out')}>
        <ZoomOut size={18} />
      </button>
      {exposureCount > 1 && (
        <>
          <button type="button" title="Previous Exposure (Up Arrow)" style={button} onClick={() => onStepExposure('prev')}>
            <ChevronUp size={18} />
          </button>
          <span data-testid="exposure-position" style={{ fontVariantNumeric: 'tabular-nums' }}>
            {exposureIndex + 1}/{exposureCount}
          </span>
          <button type="button" title="Next Exposure (Down Arrow)" style={button} onClick={() => onStepExposure('next')}>
            <ChevronDown size={18} />
          </button>
        </>
      )}
      <button type="button" title="Zoom In (+)" style={{ ...button, opacity: zoom >= ZOOM_MAX ? 0.4 : 1 }} onClick={() => onZoom('in')}>
        <ZoomIn size={18} />
      </button>
    </div>
  );
}
