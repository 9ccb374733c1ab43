// The upload screen's footer: the progress of the running batch with its Stop
// button, and the transfer log.
import { Activity, ChevronDown, ChevronUp, CircleX, Eraser, Layers } from 'lucide-react';
import { useEffect, useRef } from 'react';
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

function Bar({ percent, color, theme }: { percent: number; color: string; theme: Theme }) {
  return (
    <div style={{ height: 6, borderRadius: 3, background: theme.borderColor, overflow: 'hidden' }}>
      <div style={{ height: '100%', width: `${Math.max(0, Math.min(100, percent))}%`, background: color, transition: 'width 0.2s' }} />
    </div>
  );
}

export function UploadFooter(props: UploadFooterProps) {
  const { theme, isMobile, storeActive, batchStatus, totalBytes, globalPercent, currentProgress, logs, showLogs } = props;
  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (showLogs) panel.current?.scrollTo?.({ top: panel.current.scrollHeight, behavior: 'smooth' });
  }, [logs, showLogs]);

  const showProgress = storeActive || currentProgress !== null || batchStatus.active;
  const showTotal = batchStatus.active && (batchStatus.totalItems > 1 || totalBytes > 0);
  return (
    <footer style={{ background: theme.footerBg, borderTop: `1px solid ${theme.borderColor}`, color: theme.text }}>
      {showProgress && (
        <div data-testid="upload-progress" style={{ padding: '8px 12px', display: 'flex', flexDirection: 'column', gap: 8 }}>
          {showTotal && (
            <div>
              <div style={{ display: 'flex', justifyContent: 'space-between', marginBottom: 4, fontSize: 13 }}>
                <span style={{ display: 'flex', alignItems: 'center', gap: 6 }}>
                  <Layers size={14} color={theme.highlight} />
                  {`Total Progress (${batchStatus.currentItemIndex} of ${batchStatus.totalItems})`}
                </span>
                <span>{`${Math.round(globalPercent)}%`}</span>
              </div>
              <Bar percent={globalPercent} color={theme.highlight} theme={theme} />
            </div>
          )}
          {currentProgress && (
            <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
              <div style={{ flex: 1, minWidth: 0 }}>
                <div style={{ display: 'flex', justifyContent: 'space-between', gap: 8, marginBottom: 4, fontSize: 13 }}>
                  <span style={{ maxWidth: 300, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>
                    {currentProgress.filename}
                  </span>
                  <span data-testid="upload-speed" style={{ fontFamily: 'monospace', whiteSpace: 'nowrap' }}>
                    {currentProgress.speed}
                  </span>
                </div>
                <Bar percent={currentProgress.percentage} color="#22c55e" theme={theme} />
              </div>
              <button
                type="button"
                title="Stop"
                aria-label="Stop"
                onClick={props.onStop}
                style={{ border: 'none', background: 'transparent', lineHeight: 0 }}
              >
                <CircleX size={isMobile ? 26 : 22} color="#ef4444" />
              </button>
            </div>
          )}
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
