// Message, ask and confirm in the page: the requested title, kind, text and
// button labels, the text shown as plain text.
import { useRef } from 'react';
import { AlertTriangle, Info, XCircle } from 'lucide-react';
import { useModalFocus } from '../components/useModalFocus';
import { dismissedAnswer, type DialogRequest } from './prompts';

const ICONS = { info: Info, warning: AlertTriangle, error: XCircle } as const;

export function MessageDialog({ request, onAnswer }: { request: DialogRequest; onAnswer: (value: unknown) => void }) {
  const root = useRef<HTMLDivElement>(null);
  const dismiss = () => onAnswer(dismissedAnswer(request));
  useModalFocus(root, { onEscape: dismiss });
  const Icon = ICONS[request.kind] ?? Info;
  const asks = request.command !== 'message';
  return (
    <div className="prompt-backdrop">
      <div
        ref={root}
        tabIndex={-1}
        role={asks ? 'alertdialog' : 'dialog'}
        aria-modal="true"
        aria-labelledby={`prompt-title-${request.id}`}
        className={`prompt-panel prompt-${request.kind}`}
        data-prompt="dialog"
      >
        <h2 id={`prompt-title-${request.id}`} className="prompt-title">
          <Icon size={20} aria-hidden="true" /> {request.title}
        </h2>
        <p className="prompt-message">{request.message}</p>
        <div className="prompt-buttons">
          {asks && (
            <button type="button" onClick={() => onAnswer(false)}>
              {request.rejectLabel}
            </button>
          )}
          <button type="button" className="btn-action" onClick={() => onAnswer(asks ? true : request.acceptLabel)}>
            {request.acceptLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
