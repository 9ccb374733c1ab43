// What the availability and folder-generator browser tests share: the scripted
// dialog queue of serve mode, the fake calendar signed in with a refresh token
// it can renew, and reading times back from the events it stores.
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Locator, Page } from '@playwright/test';
import { expect, type FakeGoogle, type GoogleEvent, googleEvent, test as googleTest } from './calendar-google-fixture';
import type { OpenOptions } from './fakes/appFixture';
import type { ServedApp } from './fakes/quellstoneServe';

export interface ShownDialog {
  dialog: string;
  args: { message?: string; title?: string; kind?: string; [key: string]: unknown };
}

/** The answers file of QUELLSTONE_DIALOG_ANSWERS and the dialogs it has shown. */
export class DialogScript {
  readonly dir = mkdtempSync(join(tmpdir(), 'quell-dialogs-'));
  readonly file = join(this.dir, 'dialog-answers.json');

  constructor() {
    writeFileSync(this.file, '[]');
  }

  /** The answers of the next dialogs that take one (ask, confirm, open); messages take none. */
  answer(...answers: unknown[]): void {
    writeFileSync(this.file, JSON.stringify(answers));
  }

  shown(): ShownDialog[] {
    const file = `${this.file}.shown`;
    if (!existsSync(file)) return [];
    return readFileSync(file, 'utf8').trim().split('\n').filter(Boolean).map((line) => JSON.parse(line) as ShownDialog);
  }

  messages(): string[] {
    return this.shown().filter((d) => d.dialog === 'message').map((d) => String(d.args.message));
  }

  remove(): void {
    rmSync(this.dir, { recursive: true, force: true });
  }
}

export const CLIENT = { client_id: 'e2e-client', client_secret: 'e2e-secret' };
export const RENEWED_TOKEN = 'e2e-renewed-token';

interface KitFixtures {
  dialogs: DialogScript;
  /** The fake calendar with `events`, serve mode signed in against it and answering dialogs from `dialogs`. */
  openCalendar(events: unknown[], options?: OpenOptions & { seed?: Record<string, unknown> }): Promise<{ app: ServedApp; google: FakeGoogle }>;
}

export const test = googleTest.extend<KitFixtures>({
  // The page posts to the fake's token endpoint itself.
  ignoreHTTPSErrors: true,
  dialogs: async ({}, use) => {
    const script = new DialogScript();
    await use(script);
    script.remove();
  },
  openCalendar: async ({ openWithGoogle, dialogs }, use) => {
    await use((events, options = {}) =>
      openWithGoogle(
        { client: CLIENT, refresh_tokens: { 'e2e-refresh': RENEWED_TOKEN }, calendar: { events }, ...options.seed },
        { ...options, env: { QUELLSTONE_DIALOG_ANSWERS: dialogs.file, ...options.env } },
      ),
    );
  },
});

export { expect, googleEvent };

/** A Chicago wall-clock time in March 2025 (before summer time) as Unix milliseconds. */
export function chicago(date: string, time: string): number {
  return Date.parse(`${date}T${time}:00-06:00`);
}

export function startOf(event: GoogleEvent): number {
  return Date.parse(event.start.dateTime ?? event.start.date ?? '');
}

/** A weekly series as the calendar service holds it. */
export function weeklyEvent(id: string, fields: Parameters<typeof googleEvent>[1], days: string) {
  return { ...googleEvent(id, fields), recurrence: [`RRULE:FREQ=WEEKLY;BYDAY=${days}`] };
}

/** Opens "Manage Availability" from the calendar's side menu; answers the sheet. */
export async function openManager(page: Page): Promise<Locator> {
  await page.getByRole('button', { name: 'Menu', exact: true }).click();
  await page.getByRole('navigation', { name: 'Tools' }).getByRole('button', { name: /Manage Availability/ }).click();
  const sheet = page.getByRole('dialog', { name: 'Manage Availability' }).first();
  await expect(sheet.getByText('Loading availability...')).toHaveCount(0);
  return sheet;
}

/** The row of the sheet's day `date` that starts at `time` (as the calendar writes it, "9:00am"). */
export function slotRow(sheet: Locator, date: string, time: string): Locator {
  return sheet.locator(`[data-date-key="${date}"]`).getByRole('button').filter({ hasText: new RegExp(`^${time}`) });
}

/** The actions dialog of the selected event. */
export function actionsDialog(page: Page): Locator {
  return page.getByRole('dialog', { name: 'Manage Availability' }).nth(1);
}
