// Keyboard behaviour shared by every modal of the application: Escape closes
// the modal opened last (as its Cancel or close button would), focus moves
// into a modal when it opens, Tab stays inside it, and focus goes back to
// where it was when the modal closes.
import { useEffect, useRef, type RefObject } from 'react';

export interface ModalFocusOptions {
  /** What Escape does: the modal's Cancel or close. Leave it out while that button is disabled. */
  onEscape?: () => void;
  /** A modal that is mounted but hidden (fading out) takes part only while active. */
  active?: boolean;
}

interface OpenModal {
  container: RefObject<HTMLElement | null>;
  onEscape: { current: (() => void) | undefined };
}

// Modals in the order they opened; the last one owns the keyboard.
const openModals: OpenModal[] = [];

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
  '[contenteditable="true"]',
].join(',');

/** The elements of `container` that Tab may reach, in document order. */
export function focusableIn(container: HTMLElement): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (element) => !element.hasAttribute('inert') && element.getAttribute('aria-hidden') !== 'true',
  );
}

function topModal(): OpenModal | undefined {
  return openModals[openModals.length - 1];
}

function onDocumentKeyDown(event: KeyboardEvent): void {
  const top = topModal();
  const container = top?.container.current;
  if (!top || !container) return;
  if (event.key === 'Escape') {
    const close = top.onEscape.current;
    if (!close) return;
    event.preventDefault();
    event.stopPropagation();
    close();
    return;
  }
  if (event.key !== 'Tab') return;
  const focusable = focusableIn(container);
  if (focusable.length === 0) {
    event.preventDefault();
    container.focus();
    return;
  }
  const first = focusable[0];
  const last = focusable[focusable.length - 1];
  const current = document.activeElement;
  const inside = current instanceof Node && container.contains(current);
  if (event.shiftKey && (current === first || !inside)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (current === last || !inside)) {
    event.preventDefault();
    first.focus();
  }
}

function register(modal: OpenModal): void {
  if (openModals.length === 0) document.addEventListener('keydown', onDocumentKeyDown, true);
  openModals.push(modal);
}

function unregister(modal: OpenModal): void {
  const index = openModals.indexOf(modal);
  if (index >= 0) openModals.splice(index, 1);
  if (openModals.length === 0) document.removeEventListener('keydown', onDocumentKeyDown, true);
}

/**
 * Gives the modal whose root element is `container` the keyboard while it is
 * mounted and active. The root should carry tabIndex={-1} so that a modal
 * without focusable content can still hold focus.
 */
export function useModalFocus(container: RefObject<HTMLElement | null>, options: ModalFocusOptions = {}): void {
  const active = options.active ?? true;
  const onEscape = useRef(options.onEscape);
  onEscape.current = options.onEscape;

  useEffect(() => {
    if (!active) return undefined;
    const modal: OpenModal = { container, onEscape };
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    register(modal);
    const root = container.current;
    if (root && !(document.activeElement instanceof Node && root.contains(document.activeElement))) {
      // An element marked autofocus (a name field) wins over the first button.
      const preferred = root.querySelector<HTMLElement>('[autofocus], [data-autofocus]');
      (preferred ?? focusableIn(root)[0] ?? root).focus();
    }
    return () => {
      unregister(modal);
      // Only hand focus back when it was inside this modal (or lost with it).
      const now = document.activeElement;
      const lost = now === null || now === document.body || (root !== null && root.contains(now));
      if (lost && previous && previous.isConnected) previous.focus();
    };
  }, [active, container]);
}
