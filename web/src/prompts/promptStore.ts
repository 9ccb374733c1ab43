// What the page holds of the native side's requests in serve mode: the open
// dialogs, the notices and the state of the connection. Kept outside the
// components, so a remount (a layout switch, a crash screen) loses nothing
// and requests are answered from the page's start.
import { answerRequests, connection, onConnection, transport, type PageRequest } from '../bridge';
import type { Notice } from './Notices';
import { openInNewTab, type DialogRequest } from './prompts';

const TOAST_MS = 8000;

export interface OpenDialog {
  request: DialogRequest;
  answer: (value: unknown) => void;
}

export interface PromptState {
  dialogs: OpenDialog[];
  notices: Notice[];
  lost: boolean;
}

interface BrowserNotification {
  permission: string;
  new (title: string, options: { body: string }): unknown;
}

let state: PromptState = { dialogs: [], notices: [], lost: false };
const listeners = new Set<() => void>();

function update(change: (current: PromptState) => PromptState): void {
  state = change(state);
  for (const listener of listeners) listener();
}

export function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export const snapshot = (): PromptState => state;

export function closeNotice(id: string): void {
  update((s) => ({ ...s, notices: s.notices.filter((n) => n.id !== id) }));
}

function notify(notice: Notice): void {
  update((s) => ({ ...s, notices: [...s.notices, notice] }));
  // A notification passes; a link or a path waits for the person.
  if (notice.kind === 'toast') setTimeout(() => closeNotice(notice.id), TOAST_MS);
}

function browserNotification(): BrowserNotification | null {
  const kept = (window as unknown as { __QUELL_BROWSER_NOTIFICATION__?: BrowserNotification }).__QUELL_BROWSER_NOTIFICATION__;
  return kept ?? null;
}

function followInPlace(url: string): void {
  const link = document.createElement('a');
  link.href = url;
  link.rel = 'noopener noreferrer';
  link.click();
}

async function answer(request: PageRequest): Promise<unknown> {
  switch (request.type) {
    case 'dialog':
      return new Promise((resolve) => {
        const open: OpenDialog = {
          request: request as DialogRequest,
          answer: (value) => {
            update((s) => ({ ...s, dialogs: s.dialogs.filter((d) => d !== open) }));
            resolve(value);
          },
        };
        update((s) => ({ ...s, dialogs: [...s.dialogs, open] }));
      });
    case 'link': {
      const url = String(request.url);
      const signIn = request.signIn === true;
      const opened = openInNewTab(url, window, followInPlace);
      if (!opened || signIn) notify({ id: request.id, kind: 'link', url, signIn: signIn && opened });
      return null;
    }
    case 'path':
      notify({
        id: request.id,
        kind: 'path',
        paths: Array.isArray(request.paths) ? request.paths.map(String) : [],
        reveal: request.reveal === true,
      });
      return null;
    case 'notify': {
      const title = String(request.title ?? '');
      const body = String(request.body ?? '');
      const Browser = browserNotification();
      if (Browser && Browser.permission === 'granted') new Browser(title, { body });
      else notify({ id: request.id, kind: 'toast', title, body });
      return null;
    }
    default:
      return null;
  }
}

if (typeof window !== 'undefined' && transport() === 'serve') {
  answerRequests(answer);
  state = { ...state, lost: connection() === 'lost' };
  onConnection((next) =>
    // The native side dismissed what this page was asked: nothing can answer it now.
    update((s) => ({ ...s, lost: next === 'lost', dialogs: next === 'lost' ? [] : s.dialogs })),
  );
}
