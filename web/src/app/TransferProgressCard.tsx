import { TransferProgressRows } from '../components/TransferProgressRows';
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

/** The global progress card shown above (desktop) or below (mobile) the screen. */
export function TransferProgressCard({ transfer, activeTab, theme }: TransferProgressCardProps) {
  if (!transferCardVisible(transfer, activeTab)) return null;
  const { batchStatus, currentGlobalPercent, currentProgress, totalBytes } = transfer;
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
      <TransferProgressRows
        batchStatus={batchStatus}
        totalBytes={totalBytes}
        globalPercent={currentGlobalPercent}
        currentProgress={currentProgress}
        stopLabel="Stop Transfer"
        onStop={() => void stopTransfer()}
        theme={theme}
      />
    </section>
  );
}
