// The progress of the running batch, as the global card and the upload
// screen's footer show it: the overall row for a batch of several files (or
// a known byte total), and the file in transfer with its speed and a stop button.
import { CircleX, Layers } from 'lucide-react';
import type { Theme } from '../theme/theme';
import type { BatchStatus, UploadProgress } from '../upload/transferStore';

export interface TransferProgressRowsProps {
  batchStatus: BatchStatus;
  totalBytes: number;
  globalPercent: number;
  currentProgress: UploadProgress | null;
  /** The stop button's title and accessible name. */
  stopLabel: string;
  onStop: () => void;
  theme: Theme;
  stopIconSize?: number;
}

export function ProgressBar({ percent, color, theme }: { percent: number; color: string; theme: Theme }) {
  return (
    <div style={{ height: 6, borderRadius: 3, background: theme.borderColor, overflow: 'hidden' }}>
      <div
        role="progressbar"
        aria-valuenow={Math.round(percent)}
        aria-valuemin={0}
        aria-valuemax={100}
        style={{ height: '100%', width: `${Math.max(0, Math.min(100, percent))}%`, background: color, transition: 'width 0.2s' }}
      />
    </div>
  );
}

export function TransferProgressRows(props: TransferProgressRowsProps) {
  const { batchStatus, totalBytes, globalPercent, currentProgress, theme } = props;
  const showTotal = batchStatus.active && (batchStatus.totalItems > 1 || totalBytes > 0);
  return (
    <>
      {showTotal && (
        <div>
          <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', marginBottom: 4 }}>
            <span style={{ display: 'flex', alignItems: 'center', gap: 6, fontWeight: 600 }}>
              <Layers size={16} color={theme.highlight} />
              {`Total Progress (${batchStatus.currentItemIndex} of ${batchStatus.totalItems})`}
            </span>
            <span>{`${Math.round(globalPercent)}%`}</span>
          </div>
          <ProgressBar percent={globalPercent} color={theme.highlight} theme={theme} />
        </div>
      )}
      {currentProgress && (
        <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
          <div style={{ flex: 1, minWidth: 0 }}>
            <div style={{ display: 'flex', justifyContent: 'space-between', gap: 8, marginBottom: 4 }}>
              <span style={{ maxWidth: 300, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{currentProgress.filename}</span>
              <span data-testid="transfer-speed" style={{ fontFamily: 'monospace', whiteSpace: 'nowrap' }}>
                {currentProgress.speed}
              </span>
            </div>
            <ProgressBar percent={currentProgress.percentage} color="#22c55e" theme={theme} />
          </div>
          <button
            type="button"
            title={props.stopLabel}
            aria-label={props.stopLabel}
            onClick={props.onStop}
            style={{ padding: 0, border: 'none', background: 'transparent', borderRadius: '50%', lineHeight: 0 }}
          >
            <CircleX size={props.stopIconSize ?? 22} color="#ef4444" />
          </button>
        </div>
      )}
    </>
  );
}
