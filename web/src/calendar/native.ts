// The one place where the calendar screen meets the page bridge: the commands
// it sends, the opener and the deployment values of the firm's pages.
import * as bridge from '../bridge';
import type { CalendarEventSummary } from '../booking/bookingText';

export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return bridge.invoke<T>(cmd, args);
}

/** Opens a web page or a "tel:" link outside the app's page. */
export function openUrl(url: string): Promise<void> {
  return Promise.resolve(bridge.opener.openUrl(url)).then(() => undefined);
}

/** Opens another app by its URL, or the fallback page when no app takes it. */
export function openAppUrl(url: string, fallbackUrl: string): Promise<void> {
  return invoke<null>('open_app_url', { url, fallbackUrl }).then(() => undefined);
}

export function searchCalendarEvents(query: string): Promise<CalendarEventSummary[] | null> {
  return invoke<CalendarEventSummary[] | null>('search_calendar_events', { query });
}

export function calculateSafetyTier(address: string): Promise<{ tier: string }> {
  return invoke<{ tier: string }>('calculate_safety_tier', { address });
}

/** A deployment value delivered with the page ("" when the deployment lacks it). */
export function deploymentValue(key: string): string {
  const value = (bridge.deployment() as Record<string, unknown>)[key];
  return typeof value === 'string' ? value : '';
}

/** The operating-system type; throws when the page was given none. */
export function osType(): string {
  return bridge.os.type();
}
