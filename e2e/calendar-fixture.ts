// The calendar screen's layout tests: serve mode on an America/Chicago clock,
// with the calendar commands answered from an in-memory calendar, so that no
// request leaves the machine. The tests against the fake Google Calendar and
// census servers are in calendar-google.spec.ts.
import type { Page } from '@playwright/test';
import { booking, BLANK_BLOCK, bookingEvent, FULL_NOTES } from '../web/src/booking/fixtures';
import { buildPhotogBlock, type CalendarEventSummary } from '../web/src/booking/bookingText';
import { type OpenOptions, expect, test as base } from './fakes/appFixture';
import { type NativeCommandStubs, fail, ok } from './fakes/nativeCommandStubs';
import type { ServedApp } from './fakes/quellstoneServe';

/** Wednesday 5 March 2025, 10:00 in Chicago: the week of 2 to 8 March is shown at start. */
export const NOW = new Date('2025-03-05T10:00:00-06:00');
export const TODAY = '2025-03-05';

/** A booking whose notes are complete. */
export const COMPLETE_NOTES = booking(buildPhotogBlock(FULL_NOTES).replace('<b>PHOTOG ONLY</b>', ''));

export function shoot(id: string, fields: Partial<CalendarEventSummary> = {}): CalendarEventSummary {
  return bookingEvent({
    id,
    summary: `Full Shoot - ${id}`,
    date: TODAY,
    location: `${id} Elm St, Springfield, TX`,
    description: booking(BLANK_BLOCK),
    ...fields,
  });
}

export class FakeCalendar {
  events: CalendarEventSummary[] = [];

  constructor(private readonly stubs: NativeCommandStubs) {}

  seed(events: CalendarEventSummary[]): this {
    this.events = events.map((e) => ({ ...e }));
    return this;
  }

  install(): void {
    this.stubs
      .set('check_token_exists', () => ok(true))
      .set('fetch_calendar_json', (args) => {
        const { start, end } = args as { start: string; end: string };
        return ok(JSON.stringify(this.events.filter((e) => e.date >= start && e.date <= end)));
      })
      .set('search_calendar_events', (args) => {
        const q = String(args.query).toLowerCase();
        return ok(this.events.filter((e) => `${e.summary} ${e.location} ${e.description}`.toLowerCase().includes(q)));
      })
      .set('update_event_description', (args) => {
        const event = this.events.find((e) => e.id === args.eventId);
        if (!event) return fail('Failed to update event description: 404 Not Found');
        event.description = String(args.newDescription);
        return ok(null);
      })
      .set('calculate_safety_tier', () => ok({ tier: 'green' }))
      .set('open_app_url', () => ok(null));
  }

  fetches(): Array<Record<string, unknown>> {
    return this.stubs.callsOf('fetch_calendar_json');
  }
}

interface CalendarFixtures {
  calendar: FakeCalendar;
  openCalendar(options?: OpenOptions): Promise<ServedApp>;
}

export const test = base.extend<CalendarFixtures>({
  timezoneId: async ({}, use) => use('America/Chicago'),
  calendar: async ({ stubs }, use) => {
    const calendar = new FakeCalendar(stubs);
    calendar.install();
    await use(calendar);
  },
  openCalendar: async ({ page, openApp }, use) => {
    await use(async (options = {}) => {
      await page.clock.setFixedTime(NOW);
      return openApp({ ...options, storage: { last_active_tab: 'calendar', ...options.storage } });
    });
  },
});

export { expect };

export const dayCard = (page: Page, dateKey: string) => page.locator(`.app-card[data-date-key="${dateKey}"]`);
export const shootCard = (page: Page, summary: string) => page.locator('.event-card', { hasText: summary });
