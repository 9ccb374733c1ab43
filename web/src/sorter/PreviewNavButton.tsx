// The round previous and next buttons at the edges of the preview box.
import { ChevronLeft, ChevronRight } from 'lucide-react';

export function PreviewNavButton({ direction, size, disabled, onStep }: {
  direction: 'prev' | 'next';
  size: number;
  disabled: boolean;
  onStep: () => void;
}) {
  const Icon = direction === 'prev' ? ChevronLeft : ChevronRight;
  return (
    <button
      type="button"
      title={direction === 'prev' ? 'Previous' : 'Next'}
      className="preview-nav-btn"
      disabled={disabled}
      onClick={onStep}
      style={{
        position: 'absolute',
        top: '50%',
        [direction === 'prev' ? 'left' : 'right']: 0,
        transform: 'translateY(-50%)',
        width: size,
        height: size,
        borderRadius: '50%',
        border: 'none',
        background: 'rgba(0, 0, 0, 0.5)',
        color: '#fff',
        opacity: 0.7,
        zIndex: 3,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        cursor: 'pointer',
      }}
    >
      <Icon size={size / 2} />
    </button>
  );
}
