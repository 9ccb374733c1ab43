// The previewer's keys, listened on the window while a stack is previewed.
import { useEffect } from 'react';

/** Keys typed into a text field are the field's own. */
export function typingInField(): boolean {
  const active = document.activeElement;
  if (active instanceof HTMLTextAreaElement) return true;
  return active instanceof HTMLInputElement && active.type !== 'range' && active.type !== 'color';
}

export interface PreviewerKeys {
  /** Busy, a dialog above the previewer, or annotating: every key is ignored. */
  ignored: boolean;
  step: (direction: 'next' | 'prev') => void;
  stepExposure: (direction: 'next' | 'prev') => void;
  zoom: (direction: 'in' | 'out') => void;
  /** Play or pause; absent for stacks that are not videos. */
  togglePlay?: () => void;
  close: () => void;
}

export function usePreviewerKeys({ ignored, step, stepExposure, zoom, togglePlay, close }: PreviewerKeys): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (ignored || typingInField()) return;
      switch (event.key) {
        case 'ArrowRight':
          return step('next');
        case 'ArrowLeft':
          return step('prev');
        case 'ArrowUp':
          event.preventDefault();
          return stepExposure('prev');
        case 'ArrowDown':
          event.preventDefault();
          return stepExposure('next');
        case '+':
        case '=':
          return zoom('in');
        case '-':
        case '_':
          return zoom('out');
        case ' ':
          if (!togglePlay) return;
          event.preventDefault();
          return togglePlay();
        case 'Escape':
          return close();
        default:
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [ignored, step, stepExposure, zoom, togglePlay, close]);
}
