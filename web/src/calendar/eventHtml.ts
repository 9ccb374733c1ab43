// The full event text: the booking HTML from outside, with bare web addresses
// made into links, shown only after an allowlist sanitizer has passed it.
import DOMPurify from 'dompurify';

const TAG_OR_TEXT = /(<[^>]*>)/;
const OPENS_ANCHOR = /^<a(?:\s|>|\/)/i;
const CLOSES_ANCHOR = /^<\/a(?:\s|>)/i;
const BARE_URL = /https?:\/\/[^\s"'<>]+/g;

/** Every http(s) address in text outside an "a" element becomes a link to itself; tags are left alone. */
export function linkifyHtml(html: string): string {
  let inAnchor = false;
  return html
    .split(TAG_OR_TEXT)
    .map((piece) => {
      if (piece.startsWith('<')) {
        if (OPENS_ANCHOR.test(piece)) inAnchor = true;
        else if (CLOSES_ANCHOR.test(piece)) inAnchor = false;
        return piece;
      }
      return inAnchor ? piece : piece.replace(BARE_URL, (url) => `<a href="${url}">${url}</a>`);
    })
    .join('');
}

// Only text markup survives: no scripts, handlers, frames, objects, forms,
// style elements or attributes (the page's policy refuses them) and no images.
const SANITIZE_CONFIG = {
  USE_PROFILES: { html: true },
  FORBID_TAGS: ['style', 'img', 'form', 'input', 'button', 'textarea', 'select', 'iframe', 'frame', 'object', 'embed'],
  FORBID_ATTR: ['style', 'target'],
};

/** The description as safe HTML for the full-event view. */
export function eventHtml(description: string): string {
  return DOMPurify.sanitize(linkifyHtml(description), SANITIZE_CONFIG);
}

const OPENED_OUTSIDE = /^(?:https?:|mailto:|tel:)/i;

/**
 * The address a tap inside the event text opens outside the page: the first
 * link from the tapped element up to the container. `undefined` when the tap
 * is on no link; null for a link whose address is not opened.
 */
export function tappedLink(target: EventTarget | null, container: Element): string | null | undefined {
  for (let node = target as Element | null; node && node !== container; node = node.parentElement) {
    if (node.tagName === 'A') {
      const href = node.getAttribute('href') ?? '';
      return OPENED_OUTSIDE.test(href) ? href : null;
    }
  }
  return undefined;
}
