// Stand-ins for native commands whose areas are not part of what a test checks
// (the calendar's token and fetch commands): the page's calls to serve mode's
// "/ipc/<command>" are answered here, in the answer form of the serve backend
// (200, JSON body, "Quell-Answer" ok or error). Commands without a stand-in go
// through to the real native core.
import type { Page, Route } from '@playwright/test';

export type StubAnswer = { ok: true; value: unknown } | { ok: false; error: string };
export type StubHandler = (args: Record<string, unknown>) => StubAnswer | Promise<StubAnswer>;

export const ok = (value: unknown): StubAnswer => ({ ok: true, value });
export const fail = (error: string): StubAnswer => ({ ok: false, error });

export interface StubbedCall {
  command: string;
  args: Record<string, unknown>;
}

export class NativeCommandStubs {
  readonly calls: StubbedCall[] = [];
  private readonly handlers = new Map<string, StubHandler>();

  set(command: string, handler: StubHandler): this {
    this.handlers.set(command, handler);
    return this;
  }

  callsOf(command: string): Array<Record<string, unknown>> {
    return this.calls.filter((c) => c.command === command).map((c) => c.args);
  }

  async install(page: Page): Promise<void> {
    await page.route(/\/ipc\/[^/?]+$/, (route) => this.answer(route));
  }

  private async answer(route: Route): Promise<void> {
    const request = route.request();
    const command = decodeURIComponent(new URL(request.url()).pathname.replace(/^\/ipc\//, ''));
    const handler = this.handlers.get(command);
    if (!handler) return route.continue();
    const args = (request.postDataJSON() ?? {}) as Record<string, unknown>;
    this.calls.push({ command, args });
    const answer = await handler(args);
    await route.fulfill({
      status: 200,
      headers: { 'Content-Type': 'application/json', 'Quell-Answer': answer.ok ? 'ok' : 'error' },
      body: JSON.stringify(answer.ok ? answer.value : answer.error),
    });
  }
}

/** The token file text as `save_google_token` writes it. */
export function tokenFileText(refreshToken: string, accessToken = 'fake-access-token-1'): string {
  return JSON.stringify([
    {
      scopes: ['https://www.googleapis.com/auth/calendar'],
      token: { access_token: accessToken, expires_in: 3300, refresh_token: refreshToken, token_type: 'Bearer' },
    },
  ]);
}
