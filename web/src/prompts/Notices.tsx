// Notices the page shows in serve mode: a link the browser kept from
// opening, a local path to copy, a notification, and the lost connection.
import { useState } from 'react';
import { X } from 'lucide-react';

export type Notice =
  | { id: string; kind: 'link'; url: string; signIn: boolean }
  | { id: string; kind: 'path'; paths: string[]; reveal: boolean }
  | { id: string; kind: 'toast'; title: string; body: string };

function CopyButton({ text }: { text: string }) {
  const [copied, setCopied] = useState(false);
  const copy = () =>
    navigator.clipboard
      ?.writeText(text)
      .then(() => setCopied(true))
      .catch(() => setCopied(false));
  return (
    <button type="button" onClick={() => void copy()}>
      {copied ? 'Copied' : 'Copy'}
    </button>
  );
}

function NoticeBody({ notice }: { notice: Notice }) {
  if (notice.kind === 'link') {
    return (
      <>
        <strong>{notice.signIn ? 'Sign in with Google in a new tab' : 'The browser kept this link from opening'}</strong>
        <a href={notice.url} target="_blank" rel="noopener noreferrer" className="notice-link">
          {notice.url}
        </a>
      </>
    );
  }
  if (notice.kind === 'path') {
    return (
      <>
        <strong>{notice.reveal ? 'On this machine, in its folder:' : 'On this machine:'}</strong>
        {notice.paths.map((p) => (
          <span key={p} className="notice-path">
            <code>{p}</code> <CopyButton text={p} />
          </span>
        ))}
      </>
    );
  }
  return (
    <>
      <strong>{notice.title}</strong>
      {notice.body && <span>{notice.body}</span>}
    </>
  );
}

export function Notices({ notices, onClose }: { notices: Notice[]; onClose: (id: string) => void }) {
  if (notices.length === 0) return null;
  return (
    <div className="page-notices" role="status" aria-live="polite">
      {notices.map((notice) => (
        <div key={notice.id} className={`page-notice notice-${notice.kind}`} data-notice={notice.kind}>
          <NoticeBody notice={notice} />
          <button type="button" className="notice-close" aria-label="Close" onClick={() => onClose(notice.id)}>
            <X size={14} aria-hidden="true" />
          </button>
        </div>
      ))}
    </div>
  );
}

export function ConnectionLost() {
  return (
    <div className="connection-lost" role="alert">
      <span>Connection to Quellstone lost — reload</span>
      <button type="button" onClick={() => window.location.reload()}>
        Reload
      </button>
    </div>
  );
}
