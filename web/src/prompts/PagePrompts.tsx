// Serve mode's answers to what the native side asks of a person: dialogs
// and choosers as in-page modals, links opened in new tabs, local paths and
// notifications as notices, and the lost connection as a banner. Renders
// nothing in a window, where the native side shows these itself.
import { useEffect, useState } from 'react';
import { answerRequests, connection, onConnection, transport, type PageRequest } from '../bridge';
import { FileChooser } from './FileChooser';
import { MessageDialog } from './MessageDialog';
import { ConnectionLost, Notices, type Notice } from './Notices';
import { openInNewTab, type DialogRequest } from './prompts';
import './prompts.css';

const TOAST_MS = 8000;

interface OpenDialog {
  request: DialogRequest;
  answer: (value: unknown) => void;
}

interface BrowserNotification {
  permission: string;
  new (title: string, options: { body: string }): unknown;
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

export function PagePrompts() {
  const [dialogs, setDialogs] = useState<OpenDialog[]>([]);
  const [notices, setNotices] = useState<Notice[]>([]);
  const [lost, setLost] = useState(() => connection() === 'lost');

  useEffect(() => {
    if (transport() !== 'serve') return undefined;
    const close = (id: string) => setNotices((shown) => shown.filter((n) => n.id !== id));
    const notify = (notice: Notice) => {
      setNotices((shown) => [...shown, notice]);
      // A notification passes; a link or a path waits for the person.
      if (notice.kind === 'toast') setTimeout(() => close(notice.id), TOAST_MS);
    };
    answerRequests(async (request: PageRequest) => {
      switch (request.type) {
        case 'dialog':
          return new Promise((resolve) => {
            const open: OpenDialog = {
              request: request as DialogRequest,
              answer: (value) => {
                setDialogs((shown) => shown.filter((d) => d !== open));
                resolve(value);
              },
            };
            setDialogs((shown) => [...shown, open]);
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
    });
    return onConnection((state) => {
      setLost(state === 'lost');
      // The native side dismissed what this page was asked: nothing can answer it now.
      if (state === 'lost') setDialogs([]);
    });
  }, []);

  return (
    <>
      {lost && <ConnectionLost />}
      <Notices notices={notices} onClose={(id) => setNotices((shown) => shown.filter((n) => n.id !== id))} />
      {dialogs.map(({ request, answer }) =>
        request.command === 'open' || request.command === 'save' ? (
          <FileChooser key={request.id} request={request} onAnswer={answer} />
        ) : (
          <MessageDialog key={request.id} request={request} onAnswer={answer} />
        ),
      )}
    </>
  );
}
