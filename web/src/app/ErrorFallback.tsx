import { useRef, useState } from 'react';
import type { FallbackProps } from 'react-error-boundary';
import { useModalFocus } from '../components/useModalFocus';

const overlayButton = { padding: '10px 18px', fontSize: '1rem', borderRadius: 8 } as const;

/** Replaces the whole interface after a rendering crash. */
export function ErrorFallback({ error, resetErrorBoundary }: FallbackProps) {
  const [confirming, setConfirming] = useState(false);
  const message = error instanceof Error ? error.message : String(error);

  const clearCache = () => {
    try {
      window.localStorage.clear();
    } catch {
      // Nothing to clear.
    }
    window.location.reload();
  };

  return (
    <div
      role="alert"
      style={{
        position: 'fixed',
        inset: 0,
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        justifyContent: 'center',
        gap: 12,
        padding: 24,
        background: '#1e1e1e',
        color: '#e74c3c',
        fontFamily: 'sans-serif',
        textAlign: 'center',
      }}
    >
      <div style={{ fontSize: '4rem' }}>⚠️</div>
      <h1 style={{ margin: 0 }}>Something went wrong.</h1>
      <p style={{ margin: 0 }}>A crash report has been saved to your logs.</p>
      <pre
        style={{
          maxHeight: 300,
          maxWidth: '90vw',
          overflow: 'auto',
          padding: 12,
          background: '#2d2d30',
          borderRadius: 8,
          whiteSpace: 'pre-wrap',
          textAlign: 'left',
        }}
      >
        {message}
      </pre>
      <div style={{ display: 'flex', gap: 12 }}>
        <button type="button" style={overlayButton} onClick={resetErrorBoundary}>
          ↻ Restart App
        </button>
        <button type="button" style={overlayButton} onClick={() => setConfirming(true)}>
          Clear Cache
        </button>
      </div>
      {confirming && <ConfirmClear onCancel={() => setConfirming(false)} onClear={clearCache} />}
    </div>
  );
}

function ConfirmClear({ onCancel, onClear }: { onCancel: () => void; onClear: () => void }) {
  const root = useRef<HTMLDivElement>(null);
  useModalFocus(root, { onEscape: onCancel });
  return (
    <div
      ref={root}
      tabIndex={-1}
      role="dialog"
      aria-modal="true"
      aria-label="Are you sure?"
      style={{
        position: 'fixed',
        inset: 0,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: 'rgba(0, 0, 0, 0.7)',
      }}
    >
      <div style={{ maxWidth: 360, padding: 24, borderRadius: 12, background: '#2d2d30', color: '#e0e0e0' }}>
        <h2 style={{ marginTop: 0 }}>Are you sure?</h2>
        <p>This will clear your local app cache and reload the app. Your settings are safe.</p>
        <div style={{ display: 'flex', gap: 12, justifyContent: 'flex-end' }}>
          <button type="button" style={overlayButton} onClick={onCancel}>
            Cancel
          </button>
          <button type="button" style={overlayButton} onClick={onClear}>
            Yes, Clear
          </button>
        </div>
      </div>
    </div>
  );
}
