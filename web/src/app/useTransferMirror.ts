// The shell's mirror of the transfer store, refreshed on every change notification.
import { useEffect, useState } from 'react';
import { type BatchStatus, type UploadProgress, installTransferListeners, transferStore } from '../upload/transferStore';

export interface TransferMirror {
  batchStatus: BatchStatus;
  currentGlobalPercent: number;
  currentProgress: UploadProgress | null;
  isActive: boolean;
  totalBytes: number;
}

function snapshot(): TransferMirror {
  return {
    batchStatus: transferStore.batchStatus,
    currentGlobalPercent: transferStore.currentGlobalPercent,
    currentProgress: transferStore.currentProgress,
    isActive: transferStore.isActive,
    totalBytes: transferStore.totalBytes,
  };
}

export function useTransferMirror(): TransferMirror {
  const [mirror, setMirror] = useState(snapshot);
  useEffect(() => {
    installTransferListeners();
    const unsubscribe = transferStore.subscribe(() => setMirror(snapshot()));
    setMirror(snapshot());
    return unsubscribe;
  }, []);
  return mirror;
}
