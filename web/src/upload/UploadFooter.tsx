// The upload screen's footer: the progress of the running batch with its Stop
// button, and the transfer log.
import { Activity, ChevronDown, ChevronUp, Eraser } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { TransferProgressRows } from '../components/TransferProgressRows';
import type { Theme } from '../theme/theme';
import type { BatchStatus, LogEntry, UploadProgress } from './transferStore';

export interface UploadFooterProps {
  theme: Theme;
  isMobile: boolean;
  storeActive: boolean;
  batchStatus: BatchStatus;
  totalBytes: number;
  globalPercent: number;
  currentProgress: UploadProgress | null;
  logs: LogEntry[];
  showLogs: boolean;
  onToggleLogs: () => void;
  onClearLogs: () => void;
  onStop: () => void;
}

const LOG_COLOURS: Record<string, string> = { error: '#ef4444', success: '#22c55e' };

export function UploadFooter(props: UploadFooterProps) {
  const { theme, isMobile, storeActive, batchStatus, totalBytes, globalPercent, currentProgress, logs, showLogs } = props;
  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (showLogs) panel.current?.scrollTo?.({ top: panel.current.scrollHeight, behavior: 'smooth' });
  }, [logs, showLogs]);

  const showProgress = storeActive || currentProgress !== null || batchStatus.active;
  return (
    <footer style={{ background: theme.footerBg, borderTop: `1px solid ${theme.borderColor}`, color: theme.text }}>
      {showProgress && (
        <div data-testid="upload-progress" style={{ padding: '8px 12px', display: 'flex', flexDirection: 'column', gap: 8 }}>
          <TransferProgressRows
            batchStatus={batchStatus}
            totalBytes={totalBytes}
            globalPercent={globalPercent}
            currentProgress={currentProgress}
            stopLabel="Stop"
            onStop={props.onStop}
            theme={theme}
            stopIconSize={isMobile ? 26 : 22}
          />
        </div>
      )}
      <div
        role="button"
        tabIndex={0}
        aria-expanded={showLogs}
        onClick={props.onToggleLogs}
        onKeyDown={(event) => {
          if (event.key === 'Enter' || event.key === ' ') props.onToggleLogs();
        }}
        style={{ display: 'flex', alignItems: 'center', gap: 6, padding: isMobile ? '10px 12px' : '6px 12px', cursor: 'pointer', fontSize: 13 }}
      >
        <Activity size={14} />
        <span style={{ flex: 1 }}>
          {'Logs '}
          {logs.length > 0 && `(${logs.length})`}
        </span>
        <button
          type="button"
          title="Clear Logs"
          aria-label="Clear Logs"
          onClick={(event) => {
            event.stopPropagation();
            props.onClearLogs();
          }}
          style={{ lineHeight: 0, border: 'none', background: 'transparent' }}
        >
          <Eraser size={isMobile ? 18 : 14} color={isMobile ? '#ef4444' : undefined} />
        </button>
        {showLogs ? <ChevronDown size={14} /> : <ChevronUp size={14} />}
      </div>
      {showLogs && (
        <div
          ref={panel}
          data-testid="upload-log"
          style={{
            height: isMobile ? 150 : 120,
            overflowY: 'auto',
            fontFamily: 'monospace',
            fontSize: 12,
            background: '#111',
            color: '#ccc',
            padding: '6px 12px',
          }}
        >
          {logs.map((entry, index) => (
            <div key={index} style={{ color: LOG_COLOURS[entry.type] }}>{`[${entry.timestamp}] ${entry.message}`}</div>
          ))}
        </div>
      )}
    </footer>
  );
}
