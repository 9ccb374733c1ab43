// What the native side asks of the page in serve mode, as the prompts show it.
import type { PageRequest } from '../bridge';
import type { ChooserFilter } from './chooserModel';

export interface DialogRequest extends PageRequest {
  type: 'dialog';
  command: 'message' | 'ask' | 'confirm' | 'open' | 'save';
  message: string;
  title: string;
  kind: 'info' | 'warning' | 'error';
  acceptLabel: string;
  rejectLabel: string;
  directory: boolean;
  multiple: boolean;
  defaultPath: string | null;
  filters: ChooserFilter[];
}

/** What a dialog answers when it is dismissed (Escape, close, the page going away). */
export function dismissedAnswer(request: DialogRequest): unknown {
  if (request.command === 'message') return request.acceptLabel;
  if (request.command === 'ask' || request.command === 'confirm') return false;
  return null;
}

/** The page's facility for links: the opened tab, or null when the browser blocked it. */
export interface LinkWindow {
  open(url: string, target: string): { opener: unknown; location: { href: string } } | null;
}

/**
 * Opens `url` in a new tab that cannot reach this page. Returns false when
 * the browser blocked the tab (it is opened after a round trip, outside the
 * click). Mail and telephone addresses go to the browser's own handler.
 */
export function openInNewTab(url: string, page: LinkWindow, follow: (url: string) => void): boolean {
  if (!/^https?:/i.test(url)) {
    follow(url);
    return true;
  }
  const tab = page.open('about:blank', '_blank');
  if (!tab) return false;
  tab.opener = null;
  tab.location.href = url;
  return true;
}
