// The browser tests' fixture: serve mode pointed at a fake notification server
// and a fake token endpoint, both on loopback and stopped with the test.
import { test as base, expect, type Page } from '@playwright/test';
import { NativeCommandStubs } from './nativeCommandStubs';
import { FakeNotificationServer } from './notificationServer';
import { type ServeOptions, type ServedApp, startServe } from './quellstoneServe';
import { FakeTokenEndpoint } from './tokenEndpoint';

export interface OpenOptions extends ServeOptions {
  /** Local-storage keys set before the page's scripts run. */
  storage?: Record<string, string>;
  /** The operating-system type the page is given (test hook of serve mode). */
  osType?: string;
  /** Replaces the token endpoint's address (an unreachable one, say). */
  tokenEndpointUrl?: string;
}

export type OpenApp = (options?: OpenOptions) => Promise<ServedApp>;

interface Fixtures {
  notify: FakeNotificationServer;
  tokenEndpoint: FakeTokenEndpoint;
  stubs: NativeCommandStubs;
  consoleLines: string[];
  openApp: OpenApp;
}

export const test = base.extend<Fixtures>({
  notify: async ({}, use) => {
    const server = await new FakeNotificationServer().start();
    await use(server);
    await server.stop();
  },
  tokenEndpoint: async ({}, use) => {
    const endpoint = await new FakeTokenEndpoint().start();
    await use(endpoint);
    await endpoint.stop();
  },
  stubs: async ({ page }, use) => {
    const stubs = new NativeCommandStubs();
    await stubs.install(page);
    await use(stubs);
  },
  consoleLines: async ({ page }, use) => {
    const lines: string[] = [];
    page.on('console', (message) => lines.push(message.text()));
    await use(lines);
  },
  openApp: async ({ page, notify, tokenEndpoint }, use) => {
    const started: ServedApp[] = [];
    await use(async (options = {}) => {
      const app = await startServe({
        ...options,
        deployment: {
          notification_server_origin: notify.origin,
          notification_server_alt_origin: notify.origin,
          google_token_endpoint: options.tokenEndpointUrl ?? tokenEndpoint.url,
          ...options.deployment,
        },
        env: {
          QUELLSTONE_TEST_HOOKS: '1',
          ...(options.osType ? { QUELLSTONE_TEST_OS_TYPE: options.osType } : {}),
          ...options.env,
        },
      });
      started.push(app);
      if (options.storage) {
        await page.addInitScript((entries) => {
          // Only on the first load: reload tests must see what the page wrote.
          if (sessionStorage.getItem('__e2e_seeded')) return;
          sessionStorage.setItem('__e2e_seeded', '1');
          for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
        }, options.storage);
      }
      await page.goto(app.address);
      await expect(page.locator('.app-root')).toBeVisible();
      return app;
    });
    for (const app of started) await app.stop();
  },
});

export { expect };

/** The value of one local-storage key in the page. */
export function storageValue(page: Page, key: string): Promise<string | null> {
  return page.evaluate((k) => localStorage.getItem(k), key);
}

/** Emits a native event through serve mode's test hook, as a runtime worker would. */
export async function emitNativeEvent(page: Page, event: string, payload: unknown): Promise<void> {
  const status = await page.evaluate(
    async ([name, body]) => {
      const response = await fetch('/__quell/test/emit', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ event: name, payload: body }),
      });
      return response.status;
    },
    [event, payload] as const,
  );
  expect(status).toBe(204);
}
