// Keyboard activation for elements that act as buttons without being one.
import type { KeyboardEvent } from 'react';

/** A key handler that runs `activate` for Enter or Space pressed on the element itself, as a button would. */
export function onActivationKey(activate: () => void) {
  return (e: KeyboardEvent) => {
    // Keys pressed on a button inside stay that button's own.
    if (e.target !== e.currentTarget || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    activate();
  };
}
