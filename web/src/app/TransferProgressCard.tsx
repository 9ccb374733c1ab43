import { CircleX, Layers } from 'lucide-react';
import type { Theme } from '../theme/theme';
import { transferStore } from '../upload/transferStore';
import { invoke } from './native';
import type { TransferMirror } from './useTransferMirror';

export interface TransferProgressCardProps {
  transfer: TransferMirror;
  activeTab: string;
  theme: Theme;
}

/** The stop button: cancel natively, forget the batch, say so in the log. */
export async function stopTransfer(): Promise<void> {
  // The batch loop must not go on with its next item once the call ends.
  transferStore.stopBatch();
  try {
    await invoke('cancel_upload');
  } catch (error) {
    console.error('Failed to cancel transfer:', error);
  }
  transferStore.reset();
  transferStore.log('Transfer cancelled.', 'error');
}

export function transferCardVisible(transfer: TransferMirror, activeTab: string): boolean {
  if (activeTab === 'upload') return false;
  return transfer.isActive || transfer.currentProgress !== null || transfer.batchStatus.active;
}

function Bar({ percent, color, theme }: { percent: number; color: string; theme: Theme }) {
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

/** The global progress card shown above (desktop) or below (mobile) the screen. */
export function TransferProgressCard({ transfer, activeTab, theme }: TransferProgressCardProps) {
  if (!transferCardVisible(transfer, activeTab)) return null;
  const { batchStatus, currentGlobalPercent, currentProgress, totalBytes } = transfer;
  const showBatch = batchStatus.active && (batchStatus.totalItems > 1 || totalBytes > 0);
  return (
    <section
      aria-label="Transfer progress"
      data-testid="transfer-card"
      style={{
        margin: '0 0 0.75rem',
        padding: '0.75rem 1rem',
        display: 'flex',
        flexDirection: 'column',
        gap: 10,
        background: theme.cardBg,
        color: theme.text,
        border: `1px solid ${theme.borderColor}`,
        borderRadius: theme.radiusMd,
        boxShadow: theme.shadowCard,
      }}
    >
      {showBatch && (
        <div>
          <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', marginBottom: 4 }}>
            <span style={{ display: 'flex', alignItems: 'center', gap: 6, fontWeight: 600 }}>
              <Layers size={16} color={theme.highlight} />
              {`Total Progress (${batchStatus.currentItemIndex} of ${batchStatus.totalItems})`}
            </span>
            <span>{`${Math.round(currentGlobalPercent)}%`}</span>
          </div>
          <Bar percent={currentGlobalPercent} color={theme.highlight} theme={theme} />
        </div>
      )}
      {currentProgress && (
        <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
          <div style={{ flex: 1, minWidth: 0 }}>
            <div style={{ display: 'flex', justifyContent: 'space-between', gap: 8, marginBottom: 4 }}>
              <span style={{ overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{currentProgress.filename}</span>
              <span style={{ fontFamily: 'monospace', whiteSpace: 'nowrap' }}>{currentProgress.speed}</span>
            </div>
            <Bar percent={currentProgress.percentage} color="#22c55e" theme={theme} />
          </div>
          <button
            type="button"
            title="Stop Transfer"
            aria-label="Stop Transfer"
            onClick={() => void stopTransfer()}
            style={{ padding: 0, border: 'none', background: 'transparent', borderRadius: '50%', lineHeight: 0 }}
          >
            <CircleX size={22} color="#ef4444" />
          </button>
        </div>
      )}
    </section>
  );
}
