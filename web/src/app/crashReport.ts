// The error boundary's report: console first, then the native crash log.
import { invoke } from './native';

export interface ComponentStackInfo {
  componentStack?: string | null;
}

export function crashRecord(error: unknown, info?: ComponentStackInfo): { message: string; stack: string } {
  const message = error instanceof Error ? error.message : String(error);
  const stack = info?.componentStack || (error instanceof Error ? error.stack : undefined) || 'No stack available';
  return { message, stack };
}

export function reportFrontendError(error: unknown, info?: ComponentStackInfo): void {
  console.error('Uncaught frontend error:', error);
  invoke('log_frontend_error', crashRecord(error, info)).catch((failure) => {
    console.error('Failed to write the crash report:', failure);
  });
}
