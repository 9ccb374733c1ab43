// Stands in for the calendar's bridge module in component tests:
// vi.mock('./native', () => import('./nativeMock')).
import { vi } from 'vitest';
import type { CalendarEventSummary } from '../booking/bookingText';

export const invoke = vi.fn<(cmd: string, args?: Record<string, unknown>) => Promise<unknown>>();
export const openUrl = vi.fn<(url: string) => Promise<void>>();
export const openAppUrl = vi.fn<(url: string, fallbackUrl: string) => Promise<void>>();
export const searchCalendarEvents = vi.fn<(query: string) => Promise<CalendarEventSummary[] | null>>();
export const calculateSafetyTier = vi.fn<(address: string) => Promise<{ tier: string }>>();
export const deploymentValue = vi.fn<(key: string) => string>();
export const osType = vi.fn<() => string>();

/** Every call forgotten; answers that succeed and firm pages on example hosts. */
export function resetNative(): void {
  for (const mock of [invoke, openUrl, openAppUrl, searchCalendarEvents, calculateSafetyTier, deploymentValue, osType]) {
    mock.mockReset();
  }
  invoke.mockResolvedValue(null);
  openUrl.mockResolvedValue(undefined);
  openAppUrl.mockResolvedValue(undefined);
  searchCalendarEvents.mockResolvedValue([]);
  calculateSafetyTier.mockResolvedValue({ tier: 'green' });
  deploymentValue.mockImplementation((key) => `https://${key.replace(/_/g, '-')}.example.net`);
  osType.mockReturnValue('linux');
}
